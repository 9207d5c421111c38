#include "modules/dashboard/admin_pages.h"

#include "modules/dashboard/dashboard_controller.h"
#include "modules/dashboard/dashboard_view.h"
#include "navigation/page_route.h"

namespace veltrix {

RoutePages adminRoutePages() {
  return {
      {QStringLiteral("/dashboard"), pageWith<DashboardController, DashboardView>()},
  };
}

}  // namespace veltrix
