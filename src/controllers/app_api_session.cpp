/*
 * Forwards each call to the service that holds the answer and keeps no copy, so both services must
 * outlive it and a new token shows at the next call.
 */
#include "controllers/app_api_session.h"

#include "controllers/auth_service.h"
#include "controllers/local_state.h"

namespace veltrix {

std::optional<QString> AppApiSession::sessionToken() const { return auth_.token.get(); }

QString AppApiSession::appVersion() const { return state_.appInfo().version; }

bool AppApiSession::isLightMode() const { return state_.isLightMode.get(); }

void AppApiSession::setRoles(const std::set<UserRole>& roles) { auth_.setRoles(roles); }

QCoro::Task<> AppApiSession::revokeTokenData() { return auth_.revokeTokenData(); }

}  // namespace veltrix
