#include "controllers/auth_service.h"

#include <QSysInfo>

#include "api/session_api.h"
#include "api/veltrix_api.h"
#include "controllers/local_state.h"
#include "controllers/navigation_service.h"
#include "controllers/session_storage.h"
#include "core/async.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "helpers/storage_extensions.h"
#include "model/login_response.h"
#include "platform/token_store.h"

namespace veltrix {

namespace {

// Clears the flag however the sign-in ends, unless its service went first.
struct SignInGuard {
  SignInGuard(bool& flag, LivenessToken alive) : flag_(flag), alive_(std::move(alive)) {
    if (flag_) throw SignInInProgress();
    flag_ = true;
  }
  ~SignInGuard() {
    if (alive_) flag_ = false;
  }
  bool& flag_;
  LivenessToken alive_;
};

api::SessionApi sessionApi() { return locator().get<api::VeltrixApi>().getSessionApi(); }

}  // namespace

QString machineIdentifier() { return QSysInfo::machineHostName(); }

AuthService::AuthService(SettingsStore& store, std::shared_ptr<TokenStore> tokens, SessionDatabase database)
    : store_(store), tokens_(std::move(tokens)), database_(std::move(database)) {}

AuthService::~AuthService() = default;

QCoro::Task<> AuthService::initialize() {
  // The keyring answers slowest: asked first. Shared: the store lives until
  // its answer, also when the service goes first.
  const std::shared_ptr<TokenStore> tokens = tokens_;
  auto reading = tokens->read();
  // What the settings keep of the last session holds no secret and is there
  // at once, so start-up can make that user's first page while the keyring
  // answers; the token alone says whether the session is still on.
  if (const auto storedRoles = session::readRoles(store_)) roles.set(*storedRoles);
  user.set(session::readUser(store_, SettingsKeys::kUser));
  std::optional<QString> stored;
  const LivenessToken alive = liveness_.token();
  try {
    stored = co_await std::move(reading);
  } catch (const std::exception& e) {
    logFailure(logSync, "Stored session token cannot be read", std::current_exception());
  }
  if (!alive) co_return;
  // The first assignment restores the session; only later changes navigate.
  token.set(stored);
  tokenWatch_ = token.watch([this](const std::optional<QString>& value) { onTokenChange(value); });
}

bool AuthService::isGlobalAdmin() const { return roles.get().count(UserRole::globalAdmin) != 0; }

bool AuthService::isAnyAdmin() const {
  return roles.get().count(UserRole::globalAdmin) != 0 || roles.get().count(UserRole::divisionAdmin) != 0;
}

bool AuthService::isDivisionAdmin() const {
  return roles.get().count(UserRole::divisionAdmin) != 0 && roles.get().count(UserRole::globalAdmin) == 0;
}

bool AuthService::isUserExternal() const { return user.get() && user.get()->userType() == UserType::external; }

QCoro::Task<> AuthService::login(QString username, QString password) {
  const LivenessToken alive = liveness_.token();
  SignInGuard guard(signingIn_, alive);
  auto api = sessionApi();
  auto request = api.login(std::move(username), std::move(password), machineIdentifier());
  auto answer = co_await std::move(request);
  if (!alive) co_return;
  auto finishing = finishSignIn(std::move(answer.data));
  co_await std::move(finishing);
}

QCoro::Task<> AuthService::loginWithToken(QString accessToken) {
  const LivenessToken alive = liveness_.token();
  SignInGuard guard(signingIn_, alive);
  auto api = sessionApi();
  auto request = api.loginWithToken(std::move(accessToken), machineIdentifier());
  auto answer = co_await std::move(request);
  if (!alive) co_return;
  auto finishing = finishSignIn(std::move(answer.data));
  co_await std::move(finishing);
}

QCoro::Task<> AuthService::finishSignIn(std::optional<LoginResponse> response) {
  const LivenessToken alive = liveness_.token();
  if (!response) {
    auto revoking = revokeTokenData();
    co_await std::move(revoking);
    co_return;
  }
  const User signedIn = response->user();
  auto storing = setLocalUserData(std::move(*response));
  co_await std::move(storing);
  if (alive && database_.storeUser) {
    auto writing = database_.storeUser(signedIn);
    co_await std::move(writing);
  }
}

QCoro::Task<> AuthService::setLocalUserData(LoginResponse response) {
  const User& next = response.user();
  const LivenessToken alive = liveness_.token();
  if (const auto last = session::readUser(store_, SettingsKeys::kLastUser); last && last->userId() != next.userId()) {
    // Nothing of the new session is stored before the old user's rows are gone.
    auto wiping = onChangedUser();
    co_await std::move(wiping);
    if (!alive) co_return;
  }
  StorageExtensions::writeUser(store_, SettingsKeys::kLastUser, next);
  const std::shared_ptr<TokenStore> tokens = tokens_;
  auto writing = tokens->write(QString(response.token()));
  co_await std::move(writing);
  if (!alive) co_return;
  StorageExtensions::writeUser(store_, SettingsKeys::kUser, next);
  token.set(QString(response.token()));
  user.set(next);
}

QCoro::Task<> AuthService::onChangedUser() {
  if (database_.deleteAllData) {
    auto deleting = database_.deleteAllData();
    co_await std::move(deleting);
  }
}

void AuthService::onTokenChange(const std::optional<QString>& value) {
  // Watched only after the stored session is restored, so the route stack and
  // the state, made after the session at start-up, are there.
  auto& navigation = locator().get<NavigationService>();
  if (!value) {
    navigation.go(QStringLiteral("/login"));
    locator().get<LocalState>().resetLotGridQuery();
  } else {
    navigation.go(QStringLiteral("/loading"));
  }
}

QCoro::Task<> AuthService::revokeTokenData() {
  const LivenessToken alive = liveness_.token();
  try {
    const std::shared_ptr<TokenStore> tokens = tokens_;
    auto removing = tokens->remove();
    co_await std::move(removing);
  } catch (const std::exception& e) {
    logFailure(logSync, "Session token could not be removed", std::current_exception());
  }
  if (!alive) co_return;
  store_.remove(SettingsKeys::kUser);
  token.set(std::nullopt);
  user.set(std::nullopt);
  store_.remove(SettingsKeys::kLastSyncServerTime);
  store_.remove(SettingsKeys::kRoles);
}

namespace {
// Tells the service the session is over; whatever happens is ignored.
QCoro::Task<> endSessionQuietly(QString oldToken) {
  try {
    auto api = sessionApi();
    api::Headers headers;
    headers.set(QByteArrayLiteral("Authorization"), QStringLiteral("Bearer %1").arg(oldToken).toUtf8());
    auto ending = api.endSession(headers);
    co_await std::move(ending);
  } catch (...) {
    logFailure(logSync, "Ending the session at the service failed (ignored)", std::current_exception());
  }
}
}  // namespace

QCoro::Task<> AuthService::logout() {
  const std::optional<QString> old = token.get();
  spawn(revokeTokenData());
  if (old) {
    auto ending = endSessionQuietly(*old);
    co_await std::move(ending);
  }
}

void AuthService::setRoles(const std::set<UserRole>& next) {
  if (next == roles.get()) return;
  roles.set(next);
  session::writeRoles(store_, next);
}

}  // namespace veltrix
