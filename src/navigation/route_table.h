#pragma once
// Every route path of the client, its page and its framing.

#include <functional>
#include <vector>

#include "controllers/navigation_controller.h"
#include "controllers/navigation_service.h"

namespace veltrix {

// Who is signed in, for the routes of administrative pages.
using RouteAudience = std::function<RailAudience()>;

// The route table in table order. Administrative routes open only for the
// roles their rail entries are shown to.
std::vector<LeRoute> makeRouteTable(RouteAudience audience);

// Whether a path of the table is shown inside the desktop frame.
bool isFramedPath(const QString& path);

}  // namespace veltrix
