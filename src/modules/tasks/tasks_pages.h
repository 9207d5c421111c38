#pragma once
// The routes of the order-tasks page and the task trigger page.

#include "navigation/route_table.h"

namespace veltrix {

// The order-tasks page keeps its vertical offset in its history entry under this key.
inline constexpr char kInitialVerticalOffset[] = "initialVerticalOffset";

RoutePages taskRoutePages();

}  // namespace veltrix
