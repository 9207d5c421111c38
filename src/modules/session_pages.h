#pragma once
// The pages of the session's routes: sign-in, loading, registration and
// password reset, each with its controller.

#include "navigation/route_table.h"

namespace veltrix {

RoutePages sessionRoutePages();

}  // namespace veltrix
