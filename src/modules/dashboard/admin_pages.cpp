#include "modules/dashboard/admin_pages.h"

#include "core/service_locator.h"
#include "modules/dashboard/dashboard_controller.h"
#include "modules/dashboard/dashboard_view.h"

namespace veltrix {

namespace {

// The controller is registered while the page is built and handed to the
// view; it is removed when the page is dropped.
template <typename Controller, typename View>
RoutePage adminPage() {
  return {[](LeRouteState&) -> QWidget* {
            std::shared_ptr<Controller> controller = locator().findShared<Controller>();
            if (!controller) {
              controller = std::make_shared<Controller>();
              locator().add<Controller>(controller);
            }
            return new View(std::move(controller));
          },
          {},
          [](LeRouteState&) { locator().remove<Controller>(); }};
}

}  // namespace

RoutePages adminRoutePages() {
  return {
      {QStringLiteral("/dashboard"), adminPage<DashboardController, DashboardView>()},
  };
}

}  // namespace veltrix
