#include "modules/lot_detail/lot_detail_pages.h"

#include "core/service_locator.h"
#include "modules/lot_detail/lot_detail_controller.h"
#include "modules/lot_detail/lot_detail_view.h"
#include "navigation/page_route.h"

namespace veltrix {

namespace {

// The page's controller, registered under the lot's id: by its own type for
// the page, and as the target the outbox tells of a refused lot creation.
std::shared_ptr<LotDetailController> registeredController(const QString& tag) {
  if (auto controller = locator().findShared<LotDetailController>(tag)) return controller;
  auto controller = std::make_shared<LotDetailController>(tag, LotDetailServices::fromLocator());
  locator().add<LotDetailController>(controller, tag);
  locator().add<LotCreationErrorTarget>(controller, tag);
  controller->onInit();
  return controller;
}

}  // namespace

RoutePages lotDetailRoutePages() {
  RoutePage page;
  page.create = [](LeRouteState& entry) { registeredController(controllerTag(entry)); };
  page.content = [](LeRouteState& entry) -> QWidget* {
    return heldPage<LotDetailView>(registeredController(controllerTag(entry)));
  };
  page.dispose = [](LeRouteState& entry) {
    const QString tag = controllerTag(entry);
    if (auto controller = locator().findShared<LotDetailController>(tag)) controller->onClose();
    locator().remove<LotCreationErrorTarget>(tag);
    locator().remove<LotDetailController>(tag);
  };
  return {{QStringLiteral("/lots/detail"), page}};
}

}  // namespace veltrix
