#include "modules/session_pages.h"

#include "modules/loading/loading_controller.h"
#include "modules/loading/loading_view.h"
#include "modules/lotgrid/lot_grid_controller.h"
#include "modules/lotgrid/column_provider.h"
#include "modules/lotgrid/lot_grid_view.h"
#include "modules/settings/settings_view.h"
#include "database/app_db.h"
#include "modules/login/login_controller.h"
#include "modules/login/login_view.h"
#include "modules/password_reset/password_reset_controller.h"
#include "modules/password_reset/password_reset_view.h"
#include "modules/register/register_controller.h"
#include "modules/register/register_view.h"
#include "navigation/page_route.h"

namespace veltrix {

namespace {
// The lot grid opens where it was left: its scroll offset is kept in the
// route entry between visits.
RoutePage lotGridPage() {
  static const QString kOffset = QStringLiteral("initialVerticalOffset");
  return {[](LeRouteState&) -> QWidget* { return new LotGridView(locator().get<LotGridController>()); },
          [](LeRouteState& entry) {
            registerController<LotGridController>({}, LotGridServices::fromLocator(),
                                                  entry.state.value(kOffset, 0.0).toDouble());
          },
          [](LeRouteState& entry) {
            if (auto* controller = locator().find<LotGridController>()) {
              entry.state.insert(kOffset, controller->lastVerticalOffset);
            }
            locator().remove<LotGridController>();
          }};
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

RoutePages lotGridRoutePages() {
  return {
      {QStringLiteral("/lots"), lotGridPage()},
      {QStringLiteral("/settings"),
       {[](LeRouteState&) -> QWidget* { return new SettingsView(locator().get<db::AppDb>(), settingsStoreInUse()); },
        {},
        {}}},
  };
}

}  // namespace veltrix
