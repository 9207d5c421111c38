#pragma once
// Every route path of the client, written once: its title and icon, whether
// the desktop frame holds it, its place on the rail, and who may open it.
// The rail's destinations and the route stack's guards both read this table,
// so a user never meets a rail entry that is refused or opens a page the
// rail hides from them.

#include <QString>

#include <optional>
#include <vector>

namespace veltrix {

// Who is signed in, for the rail and the guards.
struct RailAudience {
  bool isGlobalAdmin = false;
  bool isAnyAdmin = false;
  bool isExternal = false;
  bool isPhone = false;
};

// Who may open a route.
enum class RouteAccess {
  everyone,
  insideUsers,  // not external
  anyAdmin,
  insideAdmins,  // an administrator who is not external
  globalAdmin,
};

struct RouteRule {
  const char* path;
  const char* title;
  char32_t icon;
  bool framed;
  RouteAccess access;
  // Position on the rail; none for routes reached from pages.
  std::optional<int> railOrder;
  // Left off the rail of a phone-sized window (the page needs the room).
  bool desktopOnly = false;
};

// The table, in route table order.
const std::vector<RouteRule>& routeRules();
// The rule of a path; nullptr for a path outside the table.
const RouteRule* findRouteRule(const QString& path);
bool mayOpen(RouteAccess access, const RailAudience& audience);

// The text a user sees when a route is refused.
QString refusedRouteMessage(const QString& path);

}  // namespace veltrix
