#include "modules/settings/settings_controller.h"

#include "core/service_locator.h"
#include "core/settings_store.h"
#include "database/app_db.h"
#include "modules/lotgrid/column_provider.h"

namespace veltrix {

SettingsController::SettingsController() : SettingsController(locator().get<db::AppDb>(), getStorageInstance()) {}

SettingsController::SettingsController(db::AppDb& db, SettingsStore& store) : db(db), store(store) {}

}  // namespace veltrix
