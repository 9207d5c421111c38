#pragma once
// The pages of users, teams and the dashboard, each with its controller.

#include "navigation/route_table.h"

namespace veltrix {

RoutePages adminRoutePages();

}  // namespace veltrix
