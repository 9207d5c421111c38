/*
 * Ties three page addresses to the pair of classes that serve each: pageWith names the controller
 * first and the view second. A new page needs a row here with its own path.
 */
#include "modules/dashboard/admin_pages.h"

#include "modules/dashboard/dashboard_controller.h"
#include "modules/dashboard/dashboard_view.h"
#include "modules/teams/teams_controller.h"
#include "modules/teams/teams_view.h"
#include "modules/users/users_controller.h"
#include "modules/users/users_view.h"
#include "navigation/page_route.h"

namespace veltrix {

RoutePages adminRoutePages() {
  return {
      {QStringLiteral("/dashboard"), pageWith<DashboardController, DashboardView>()},
      {QStringLiteral("/teams"), pageWith<TeamsController, TeamsView>()},
      {QStringLiteral("/users"), pageWith<UsersController, UsersView>()},
  };
}

}  // namespace veltrix
