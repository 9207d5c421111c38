#pragma once
// What the API client reads from and tells the signed-in session. The session
// service registers its implementation in the service locator as ApiSession;
// the client finds it there at every call.

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <set>

namespace veltrix {
enum class UserRole : int;
}  // namespace veltrix

namespace veltrix::api {

class ApiSession {
 public:
  virtual ~ApiSession() = default;
  // The session token, when someone is signed in.
  virtual std::optional<QString> sessionToken() const = 0;
  // The application's version text.
  virtual QString appVersion() const = 0;
  // True only while the light theme is on.
  virtual bool isLightMode() const = 0;
  // The user's roles as the service reports them (an unknown code is `undefined`).
  virtual void setRoles(const std::set<UserRole>& roles) = 0;
  // Ends the session locally (a 401 answer).
  virtual QCoro::Task<> revokeTokenData() = 0;
};

// True while the registered session holds a token.
bool isSignedIn();

}  // namespace veltrix::api
