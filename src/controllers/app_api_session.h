#pragma once
// What the API client reads from and tells the session: the token and roles
// of AuthService, the version and look of LocalState.

#include "api/api_session.h"

namespace veltrix {

class AuthService;
class LocalState;

class AppApiSession final : public api::ApiSession {
 public:
  AppApiSession(AuthService& auth, LocalState& state) : auth_(auth), state_(state) {}

  std::optional<QString> sessionToken() const override;
  QString appVersion() const override;
  bool isLightMode() const override;
  void setRoles(const std::set<UserRole>& roles) override;
  QCoro::Task<> revokeTokenData() override;

 private:
  AuthService& auth_;
  LocalState& state_;
};

}  // namespace veltrix
