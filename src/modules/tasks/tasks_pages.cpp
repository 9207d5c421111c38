/*
 * Builds the routes for ordering tasks and for the task trigger. The order-tasks route uses the
 * controller registered in the locator, or makes and registers one from the offset kept in the
 * history entry. Disposal writes the offset back and removes the controller, so a later visit to
 * that entry starts where it was left.
 */
#include "modules/tasks/tasks_pages.h"

#include "core/service_locator.h"
#include "modules/tasks/job_site_trigger_controller.h"
#include "modules/tasks/job_site_trigger_view.h"
#include "modules/tasks/order_tasks_controller.h"
#include "modules/tasks/order_tasks_view.h"
#include "navigation/page_route.h"

namespace veltrix {
namespace {

// A missing entry or a value that is not floating-point, such as an integer, counts as offset 0.
double storedOffset(const LeRouteState& entry) {
  const QVariant value = entry.state.value(QString::fromLatin1(kInitialVerticalOffset));
  if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float) return 0;
  return value.toDouble();
}

// As pageWith, besides keeping the page's vertical offset in its history entry.
RoutePage orderTasksPage() {
  RoutePage page;
  page.content = [](LeRouteState& entry) -> QWidget* {
    auto controller = locator().findShared<JobSiteTasksController>();
    if (!controller) {
      controller = std::make_shared<JobSiteTasksController>(storedOffset(entry));
      locator().add<JobSiteTasksController>(controller);
    }
    return heldPage<JobSiteTasksView>(std::move(controller));
  };
  page.dispose = [](LeRouteState& entry) {
    // Entries of this page share one controller: the first to go removes it.
    if (auto* controller = locator().find<JobSiteTasksController>()) {
      // Read before the removal below, as the offset comes from the controller itself.
      entry.state.insert(QString::fromLatin1(kInitialVerticalOffset), controller->currentVerticalOffset());
    }
    locator().remove<JobSiteTasksController>();
  };
  return page;
}

}  // namespace

RoutePages taskRoutePages() {
  return {
      {QStringLiteral("/order-tasks"), orderTasksPage()},
      {QStringLiteral("/job-site-trigger"), pageWith<JobSiteTriggerController, JobSiteTriggerView>()},
  };
}

}  // namespace veltrix
