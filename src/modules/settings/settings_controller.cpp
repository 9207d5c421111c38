/*
 * Gives the settings page a thin front over four services: it reads the user's external status and
 * the light-mode flag, passes on sign-out and look changes, and makes the notifier for the column
 * editor. The services are held as references, so they must outlive the controller.
 */
#include "modules/settings/settings_controller.h"

#include "controllers/auth_service.h"
#include "controllers/local_state.h"
#include "core/async.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "database/app_db.h"
#include "modules/common/column_provider.h"
#include "modules/common/lot_grid_config_notifier.h"

namespace veltrix {

SettingsServices SettingsServices::fromLocator() {
  return {locator().get<db::AppDb>(), getStorageInstance(), locator().get<AuthService>(), locator().get<LocalState>()};
}

SettingsController::SettingsController() : SettingsController(SettingsServices::fromLocator()) {}

SettingsController::SettingsController(SettingsServices services)
    : db_(services.db), store_(services.store), auth_(services.auth), state_(services.state) {}

LotGridConfigNotifier* SettingsController::editUserColumnConfig(QObject* parent) const {
  // No reference is kept here, so with a null `parent` the caller decides who owns the notifier.
  return new LotGridConfigNotifier(LotGridConfigNotifier::kUserKey, db_, store_, parent);
}

bool SettingsController::userIsExternal() const { return auth_.isUserExternal(); }

void SettingsController::signOut() const { spawn(auth_.logout()); }

Observable<bool>& SettingsController::lightMode() const { return state_.isLightMode; }

void SettingsController::setLightMode(bool light) const { state_.toggleLightMode(light); }

}  // namespace veltrix
