/*
 * Each call looks its service up in the locator afresh and keeps nothing here. The functions
 * return the value of that moment; a caller that must follow changes takes the reference from
 * onlineFlag() instead.
 */
#include "modules/common/app_state.h"

#include "controllers/auth_service.h"
#include "controllers/local_state.h"
#include "core/service_locator.h"

namespace veltrix {

bool userIsGlobalAdmin() { return locator().get<AuthService>().isGlobalAdmin(); }

bool userIsAnyAdmin() { return locator().get<AuthService>().isAnyAdmin(); }

bool userIsExternal() { return locator().get<AuthService>().isUserExternal(); }

bool clientIsOnline() { return onlineFlag().get(); }

Observable<bool>& onlineFlag() { return locator().get<LocalState>().isOnline; }

bool chosenLightMode() { return locator().get<LocalState>().isLightMode.get(); }

QString appVersion() { return locator().get<LocalState>().appInfo().version; }

}  // namespace veltrix
