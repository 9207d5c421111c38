#include "modules/common/app_state.h"

#include "controllers/auth_service.h"
#include "controllers/local_state.h"
#include "core/service_locator.h"

namespace veltrix {

bool userIsGlobalAdmin() {
  const auto* auth = locator().find<AuthService>();
  return auth && auth->isGlobalAdmin();
}

bool userIsAnyAdmin() {
  const auto* auth = locator().find<AuthService>();
  return auth && auth->isAnyAdmin();
}

bool userIsExternal() {
  const auto* auth = locator().find<AuthService>();
  return auth && auth->isUserExternal();
}

bool clientIsOnline() {
  const auto* state = locator().find<LocalState>();
  return !state || state->isOnline.get();
}

Observable<bool>* onlineFlag() {
  auto* state = locator().find<LocalState>();
  return state ? &state->isOnline : nullptr;
}

std::optional<bool> chosenLightMode() {
  const auto* state = locator().find<LocalState>();
  return state ? std::optional<bool>(state->isLightMode.get()) : std::nullopt;
}

QString appVersion() {
  const auto* state = locator().find<LocalState>();
  return state ? state->appInfo().version : QString();
}

}  // namespace veltrix
