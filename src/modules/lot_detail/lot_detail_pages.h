#pragma once
// The route of a lot's page: "/lots/detail" with the lot's external id.

#include "navigation/route_table.h"

namespace veltrix {

RoutePages lotDetailRoutePages();

}  // namespace veltrix
