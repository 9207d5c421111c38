#include "controllers/navigation_controller.h"

#include <qcoro/qcorotimer.h>

#include "controllers/glyph_codes.h"
#include "controllers/navigation_service.h"
#include "core/service_locator.h"

namespace veltrix {

QList<NavItem> railDestinations(const RailAudience& a) {
  const bool inside = !a.isExternal;
  QList<NavItem> items;
  const auto add = [&](bool shown, const char* path, char32_t icon, const char* label) {
    if (shown) items.append({QString::fromUtf8(path), icon, QString::fromUtf8(label)});
  };
  add(inside && !a.isPhone, "/dashboard", glyphs::dashboard, "Dashboard");
  add(a.isAnyAdmin, "/division", glyphs::divisions, "Divisions");
  add(a.isGlobalAdmin, "/market", glyphs::markets, "Markets");
  add(true, "/accounts", glyphs::builders, "Builders");
  add(true, "/community", glyphs::communities, "Communities");
  add(true, "/lots", glyphs::lots, "Lots");
  add(true, "/import", glyphs::lotImport, "Lot Import");
  add(inside && !a.isPhone, "/order-tasks", glyphs::tasks, "Tasks");
  add(inside && a.isAnyAdmin, "/users", glyphs::user, "Users");
  add(inside, "/teams", glyphs::teams, "Teams");
  add(a.isGlobalAdmin, "/crawlers", glyphs::crawlers, "Crawlers");
  return items;
}

std::optional<int> selectedDestination(const QList<NavItem>& destinations, const QString& currentPath) {
  for (int i = 0; i < destinations.size(); ++i) {
    if (currentPath.contains(destinations[i].path)) return i;
  }
  return std::nullopt;
}

NavigationController::NavigationController() { isExtended.set(true); }

QList<NavItem> NavigationController::getDestinations() const {
  return railDestinations(audience ? audience() : RailAudience{});
}

std::optional<int> NavigationController::selectedIndex() const {
  auto* navigation = locator().find<NavigationService>();
  if (!navigation) return std::nullopt;
  return selectedDestination(getDestinations(), navigation->currentPath());
}

void NavigationController::navigate(int index) {
  if (onRailNavigation) onRailNavigation();
  const QList<NavItem> destinations = getDestinations();
  if (index < 0 || index >= destinations.size()) return;
  locator().get<NavigationService>().push(destinations[index].path);
}

QCoro::Task<> NavigationController::menuToggle() {
  using namespace std::chrono_literals;
  if (isExtended.get()) {
    co_await QCoro::sleepFor(50ms);
    showExtendedContent.set(false);
    isExtended.set(false);
  } else {
    isExtended.set(true);
    co_await QCoro::sleepFor(50ms);
    showExtendedContent.set(true);
  }
  changes.set(changes.get() + 1);
}

}  // namespace veltrix
