#pragma once
// The navigation rail's state: extended or narrow, its destinations for the
// signed-in user, the crawler badge counts, and the step taken when a
// destination is chosen.

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "controllers/route_rules.h"
#include "core/liveness.h"
#include "core/observable.h"

namespace veltrix {

// One rail destination; never disabled.
struct NavItem {
  QString path;
  char32_t icon = 0;
  QString label;
  bool operator==(const NavItem&) const = default;
};

// The destinations shown to an audience, in rail order: the routes of the
// rule table with a rail position that the audience may open.
QList<NavItem> railDestinations(const RailAudience& audience);
// The first destination whose path occurs in the current path.
std::optional<int> selectedDestination(const QList<NavItem>& destinations, const QString& currentPath);

class NavigationController {
 public:
  NavigationController();

  Observable<bool> isExtended{true};
  Observable<bool> showExtendedContent{true};
  Observable<int> pendingCrawlerCount{0};
  Observable<int> ignoredCrawlerCount{0};
  // Whether the search field is open at phone size.
  Observable<bool> isSearchOpen{false};
  // Bumped after each rail toggle.
  Observable<int> changes{0};
  // Set when a destination was chosen from the keyboard: the next page's
  // rail takes the focus back, so the user can go on moving along it.
  bool railKeepsFocus = false;

  // Who the rail is for and the window's size class; nobody signed in on a
  // large window until the shell sets it.
  std::function<RailAudience()> audience;
  // Started (not awaited) on every navigation from the rail: a sync attempt.
  std::function<void()> onRailNavigation;

  QList<NavItem> getDestinations() const;
  // Position of the current route's destination, if any.
  std::optional<int> selectedIndex() const;
  // Starts a sync and pushes the chosen destination's path.
  void navigate(int index);
  // Starts a sync and pushes the path of a destination the rail showed.
  void navigateTo(const QString& path);
  // Widens or narrows the rail; the extended content follows 50 ms later.
  QCoro::Task<> menuToggle();

 private:
  Liveness liveness_;
};

}  // namespace veltrix
