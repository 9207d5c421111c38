/*
 * Works out the rail's destinations from the route rules and the current audience, marks the one
 * in use, and passes a choice on to the route stack. The list is built afresh at each call, so a
 * changed audience shows at the next one.
 */
#include "controllers/navigation_controller.h"

#include <qcoro/qcorotimer.h>

#include <algorithm>

#include "controllers/navigation_service.h"
#include "core/service_locator.h"

namespace veltrix {

QList<NavItem> railDestinations(const RailAudience& a) {
  std::vector<const RouteRule*> shown;
  for (const RouteRule& rule : routeRules()) {
    if (rule.railOrder && mayOpen(rule.access, a) && !(rule.desktopOnly && a.isPhone)) shown.push_back(&rule);
  }
  // The loop above let through only rules with a railOrder, so both dereferences hold. Rules with
  // equal positions come in no fixed order.
  std::sort(shown.begin(), shown.end(),
            [](const RouteRule* l, const RouteRule* r) { return *l->railOrder < *r->railOrder; });
  QList<NavItem> items;
  for (const RouteRule* rule : shown) {
    items.append({QString::fromUtf8(rule->path), rule->icon, QString::fromUtf8(rule->title)});
  }
  return items;
}

std::optional<int> selectedDestination(const QList<NavItem>& destinations, const QString& currentPath) {
  for (int i = 0; i < destinations.size(); ++i) {
    // A substring test, so a current path "/lots/12" selects a destination "/lots". When several
    // match, the earliest in the rail wins.
    if (currentPath.contains(destinations[i].path)) return i;
  }
  return std::nullopt;
}

NavigationController::NavigationController() { isExtended.set(true); }

QList<NavItem> NavigationController::getDestinations() const {
  return railDestinations(audience ? audience() : RailAudience{});
}

std::optional<int> NavigationController::selectedIndex() const {
  // The route stack builds its first page, rail and all, before it is
  // registered: until then no destination is selected.
  auto* navigation = locator().find<NavigationService>();
  if (!navigation) return std::nullopt;
  return selectedDestination(getDestinations(), navigation->currentPath());
}

void NavigationController::navigate(int index) {
  const QList<NavItem> destinations = getDestinations();
  if (index < 0 || index >= destinations.size()) return;
  navigateTo(destinations[index].path);
}

void NavigationController::navigateTo(const QString& path) {
  if (onRailNavigation) onRailNavigation();
  locator().get<NavigationService>().push(path);
}

QCoro::Task<> NavigationController::menuToggle() {
  using namespace std::chrono_literals;
  // Taken before the first wait: the controller may be gone when the coroutine resumes, and no
  // member may be touched until the token is tested.
  const LivenessToken alive = liveness_.token();
  if (isExtended.get()) {
    co_await QCoro::sleepFor(50ms);
    if (!alive) co_return;
    showExtendedContent.set(false);
    // Narrowing hides the content and shrinks the rail after the same wait; widening makes room at
    // once and shows the content 50 ms later.
    isExtended.set(false);
  } else {
    isExtended.set(true);
    co_await QCoro::sleepFor(50ms);
    if (!alive) co_return;
    showExtendedContent.set(true);
  }
  changes.set(changes.get() + 1);
}

}  // namespace veltrix
