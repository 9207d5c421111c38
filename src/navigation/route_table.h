#pragma once
// Every route path of the client, its page and its framing.

#include <QString>

#include <functional>
#include <map>
#include <vector>

#include "controllers/navigation_controller.h"
#include "controllers/navigation_service.h"

namespace veltrix {

// Who is signed in, for the routes of administrative pages.
using RouteAudience = std::function<RailAudience()>;

// What the page layers build for one path: the page's content (put inside the
// desktop frame when the path is framed) and its controller's create and
// dispose steps. Paths without one show an empty frame.
struct RoutePage {
  std::function<QWidget*(LeRouteState&)> content;
  std::function<void(LeRouteState&)> create;
  std::function<void(LeRouteState&)> dispose;
};
using RoutePages = std::map<QString, RoutePage>;

// The route table in table order. Administrative routes open only for the
// roles their rail entries are shown to. A page for a path that is not in
// the table is a programming error (std::logic_error).
std::vector<LeRoute> makeRouteTable(RouteAudience audience, RoutePages pages = {});

// Whether a path of the table is shown inside the desktop frame.
bool isFramedPath(const QString& path);

}  // namespace veltrix
