#include "modules/settings/settings_controller.h"

#include "controllers/auth_service.h"
#include "controllers/local_state.h"
#include "core/async.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "database/app_db.h"
#include "modules/common/column_provider.h"

namespace veltrix {

SettingsController::SettingsController() : SettingsController(locator().get<db::AppDb>(), getStorageInstance()) {}

SettingsController::SettingsController(db::AppDb& db, SettingsStore& store) : db(db), store(store) {}

bool SettingsController::userIsExternal() {
  const auto* auth = locator().find<AuthService>();
  return auth && auth->isUserExternal();
}

void SettingsController::signOut() {
  if (auto* auth = locator().find<AuthService>()) spawn(auth->logout());
}

Observable<bool>* SettingsController::lightMode() {
  auto* state = locator().find<LocalState>();
  return state ? &state->isLightMode : nullptr;
}

void SettingsController::setLightMode(bool light) {
  if (auto* state = locator().find<LocalState>()) state->toggleLightMode(light);
}

}  // namespace veltrix
