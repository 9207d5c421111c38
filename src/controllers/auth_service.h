#pragma once
// The session: the token that authorises every request, the signed-in user
// and the user's roles. Signs in and out, empties the local database when
// another user signs in, and turns every change of the token into
// navigation: no token leads to "/login", a new one to "/loading".

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>

#include <qcoro/qcorotask.h>

#include "core/liveness.h"
#include "core/observable.h"
#include "model/user.h"
#include "model/user_role.h"

namespace veltrix {

class LoginResponse;
class SettingsStore;
class TokenStore;

// A second sign-in was asked for while one was running.
class SignInInProgress : public std::logic_error {
 public:
  SignInInProgress() : std::logic_error("a sign-in is already running") {}
};

// What a sign-in does to the local database.
struct SessionDatabase {
  // Empties every local table, the outbox included (another user signed in).
  std::function<QCoro::Task<>()> deleteAllData;
  // Writes the signed-in user into the local user table (insert or update).
  std::function<QCoro::Task<>(User)> storeUser;
};

class AuthService {
 public:
  // `tokens` is the protected storage of the session token.
  AuthService(SettingsStore& store, std::shared_ptr<TokenStore> tokens, SessionDatabase database = {});
  ~AuthService();
  AuthService(const AuthService&) = delete;
  AuthService& operator=(const AuthService&) = delete;

  // Loads the stored user and roles at once and the token from the keyring,
  // without navigating, then follows every later change of the token.
  QCoro::Task<> initialize();

  Observable<std::optional<QString>> token;
  Observable<std::optional<User>> user;
  Observable<std::set<UserRole>> roles;

  bool hasToken() const { return token.get().has_value(); }
  bool isGlobalAdmin() const;
  bool isAnyAdmin() const;
  // A division administrator who is not also a global one.
  bool isDivisionAdmin() const;
  // False while nobody is signed in.
  bool isUserExternal() const;

  // Signs in with user name and password, the machine's host name as client
  // identifier. Request failures reach the caller and store nothing; an
  // answer without data ends the session.
  QCoro::Task<> login(QString username, QString password);
  // Exchanges a directory access token for a session, the same way.
  QCoro::Task<> loginWithToken(QString accessToken);
  bool isSigningIn() const { return signingIn_; }

  // Ends the session locally and asks the service to end it with the old
  // token; never fails.
  QCoro::Task<> logout();
  // Ends the session locally: stored token and user, the last sync time and
  // the stored roles are removed; the roles in memory stay until the next
  // answer that carries them. Never fails.
  QCoro::Task<> revokeTokenData();
  // Replaces the roles (and stores them) when the set differs.
  void setRoles(const std::set<UserRole>& roles);

 private:
  QCoro::Task<> finishSignIn(std::optional<LoginResponse> response);
  QCoro::Task<> setLocalUserData(LoginResponse response);
  QCoro::Task<> onChangedUser();
  void onTokenChange(const std::optional<QString>& value);

  SettingsStore& store_;
  std::shared_ptr<TokenStore> tokens_;
  SessionDatabase database_;
  Subscription tokenWatch_;
  bool signingIn_ = false;
  // Last, so it is the first to go: a sign-in resumed afterwards touches nothing.
  Liveness liveness_;
};

// The machine's host name, sent as the client and device identifier.
QString machineIdentifier();

}  // namespace veltrix
