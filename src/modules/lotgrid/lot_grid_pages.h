#pragma once
// The lot grid and the settings pages, which work on the local database,
// each with its controller.

#include "navigation/route_table.h"

namespace veltrix {

RoutePages lotGridRoutePages();

}  // namespace veltrix
