#pragma once
// The pages of communities, crawler review and lot import, by route path.

#include "navigation/route_table.h"

namespace veltrix {

RoutePages communityRoutePages();

}  // namespace veltrix
