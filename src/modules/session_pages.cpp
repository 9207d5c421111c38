#include "modules/session_pages.h"

#include "controllers/navigation_service.h"
#include "modules/loading/loading_controller.h"
#include "modules/loading/loading_view.h"
#include "modules/login/login_controller.h"
#include "modules/login/login_view.h"
#include "modules/password_reset/password_reset_controller.h"
#include "modules/password_reset/password_reset_view.h"
#include "modules/register/register_controller.h"
#include "modules/register/register_view.h"

namespace veltrix {

namespace {
// A page whose controller is registered while it is built and deleted when
// it is dropped.
template <typename Controller, typename View>
RoutePage pageWith() {
  return {[](LeRouteState&) -> QWidget* { return new View; },
          [](LeRouteState&) { registerController<Controller>({}); },
          [](LeRouteState&) { locator().remove<Controller>(); }};
}
}  // namespace

RoutePages sessionRoutePages() {
  return {
      {QStringLiteral("/login"), pageWith<LoginController, LoginView>()},
      {QStringLiteral("/loading"), pageWith<LoadingController, LoadingView>()},
      {QStringLiteral("/register"), pageWith<RegisterController, RegisterView>()},
      {QStringLiteral("/password-reset"), pageWith<PasswordResetController, PasswordResetView>()},
  };
}

}  // namespace veltrix
