#pragma once
// The pages of the session's routes: sign-in, loading, registration and
// password reset, each with its controller.

#include "navigation/route_table.h"

namespace veltrix {

RoutePages sessionRoutePages();
// The lot grid and the settings pages, which work on the local database.
RoutePages lotGridRoutePages();

}  // namespace veltrix
