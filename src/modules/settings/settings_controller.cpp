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

bool SettingsController::userIsExternal() { return locator().get<AuthService>().isUserExternal(); }

void SettingsController::signOut() { spawn(locator().get<AuthService>().logout()); }

Observable<bool>* SettingsController::lightMode() { return &locator().get<LocalState>().isLightMode; }

void SettingsController::setLightMode(bool light) { locator().get<LocalState>().toggleLightMode(light); }

}  // namespace veltrix
