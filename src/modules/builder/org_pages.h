#pragma once
// The pages of builders, divisions and markets, by route path.

#include "navigation/route_table.h"

namespace veltrix {

RoutePages orgRoutePages();

}  // namespace veltrix
