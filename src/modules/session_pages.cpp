/*
 * Ties each of the four session routes to a controller type and the view type that shows it.
 */
#include "modules/session_pages.h"

#include "modules/loading/loading_controller.h"
#include "modules/loading/loading_view.h"
#include "modules/login/login_controller.h"
#include "modules/login/login_view.h"
#include "modules/password_reset/password_reset_controller.h"
#include "modules/password_reset/password_reset_view.h"
#include "modules/register/register_controller.h"
#include "modules/register/register_view.h"
#include "navigation/page_route.h"

namespace veltrix {

// The table is built anew for each call and returned by value; a further session page needs one
// more entry with its path, controller and view.
RoutePages sessionRoutePages() {
  return {
      {QStringLiteral("/login"), pageWith<LoginController, LoginView>()},
      {QStringLiteral("/loading"), pageWith<LoadingController, LoadingView>()},
      {QStringLiteral("/register"), pageWith<RegisterController, RegisterView>()},
      {QStringLiteral("/password-reset"), pageWith<PasswordResetController, PasswordResetView>()},
  };
}

}  // namespace veltrix
