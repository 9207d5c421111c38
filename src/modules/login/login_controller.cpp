/*
 * Holds the sign-in state and runs both ways of signing in. Edits from the form update the stored
 * name and password and recompute the observables; a name that looks like an address also starts a
 * user check, whose answer switches between password and directory sign-in. The coroutines take
 * shared_from_this, so the controller must be owned by a shared_ptr. The busy flag admits one
 * sign-in at a time.
 */
#include "modules/login/login_controller.h"

#include <QRegularExpression>

#include "api/session_api.h"
#include "api/veltrix_api.h"
#include "controllers/auth_service.h"
#include "core/async.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "model/user_check_response.h"
#include "platform/directory_sign_in.h"

namespace veltrix {

namespace {
// Sets the flag back when the sign-in ends, however it ends.
struct BusyScope {
  explicit BusyScope(LoginController& controller) : controller_(controller) { controller_.busy.set(true); }
  ~BusyScope() { controller_.resetLogin(); }
  LoginController& controller_;
};
}  // namespace

bool shouldCheckUsername(const QString& text) {
  static const QRegularExpression address(QStringLiteral("[^@]+@[^@]+\\.[^@]+"));
  static const QRegularExpression suffix(QStringLiteral("(.net|.com|.us)$"), QRegularExpression::CaseInsensitiveOption);
  return address.match(text).hasMatch() && suffix.match(text).hasMatch();
}

LoginServices LoginServices::fromLocator() {
  return {locator().get<AuthService>(), locator().get<api::VeltrixApi>(), locator().get<DirectorySignIn>()};
}

LoginController::LoginController() : LoginController(LoginServices::fromLocator()) {}

// The struct holds references, so the services must outlive the controller.
LoginController::LoginController(LoginServices services) : services_(services) {}

LoginController::~LoginController() {
  // The password leaves no copy behind in this object.
  password_.fill(u'\0');
  password_.clear();
}

void LoginController::onUsernameChanged(const QString& text) {
  username_ = text;
  // checkedUsername_ is non-empty just while a directory user is confirmed. Changing that name
  // brings the password form back.
  if (!checkedUsername_.isEmpty() && checkedUsername_ != text) {
    checkedUsername_.clear();
    // Must come before maybeToggleLoginView, which decides by this flag.
    isDirectoryUser.set(false);
    maybeToggleLoginView();
    return;
  }
  // Several checks can be out at once as the user types; checkUsernameMfa drops the answers that
  // no longer fit.
  if (shouldCheckUsername(text)) spawn(checkUsernameMfa(text));
  updateLoginButtonEnabled();
}

void LoginController::onPasswordChanged(const QString& text) {
  password_ = text;
  updateLoginButtonEnabled();
}

void LoginController::updateLoginButtonEnabled() {
  loginEnabled.set(!username_.isEmpty() && !password_.isEmpty() && !isDirectoryUser.get());
}

void LoginController::maybeToggleLoginView() {
  if (isDirectoryUser.get()) {
    passwordOpacity.set(0.0);
  } else {
    passwordOpacity.set(1.0);
    buttonText.set(QStringLiteral("Login"));
    updateLoginButtonEnabled();
  }
}

void LoginController::resetLogin() {
  busy.set(false);
  buttonText.set(QStringLiteral("Login"));
}

QCoro::Task<> LoginController::checkUsernameMfa(QString username) {
  // The page may be dropped while the question is out.
  const auto self = shared_from_this();
  bool directory = false;
  try {
    auto api = services_.api.getSessionApi();
    auto asking = api.loginUserCheck(username);
    const auto answer = co_await std::move(asking);
    directory = answer.data && answer.data->needsMfa() && services_.directory.isConfigured();
  } catch (const std::exception& e) {
    logFailureUnlessRefused(logUi, "User check failed", std::current_exception());
  }
  // An answer about a name the user has typed over since is stale.
  if (username != username_) co_return;
  checkedUsername_ = directory ? username : QString();
  isDirectoryUser.set(directory);
  maybeToggleLoginView();
}

QCoro::Task<> LoginController::login() {
  // Tested before BusyScope exists; otherwise a rejected second call would clear the running
  // sign-in's flag on its way out.
  if (busy.get()) co_return;
  const auto self = shared_from_this();
  // Declared after self, so it is destroyed first and resets the flag while the controller is
  // still held.
  BusyScope scope(*this);
  buttonText.set(QStringLiteral("Logging in"));
  errorText.set(QString());
  try {
    auto signingIn = services_.auth.login(username_, password_);
    co_await std::move(signingIn);
  } catch (const std::exception& e) {
    logFailureUnlessRefused(logUi, "Login failed", std::current_exception());
    errorText.set(kLoginErrorText);
  }
}

QCoro::Task<> LoginController::loginMfa() {
  if (busy.get()) co_return;
  const auto self = shared_from_this();
  DirectorySignIn& directory = services_.directory;
  BusyScope scope(*this);
  errorText.set(QString());
  try {
    // The inner block swallows a failed sign-out, which must not stop the sign-in that follows.
    try {
      auto signingOut = directory.signOut();
      co_await std::move(signingOut);
    } catch (...) {}
    auto signingIn = directory.signIn(checkedUsername_);
    const DirectorySignInResult result = co_await std::move(signingIn);
    if (result.outcome == DirectorySignInResult::Outcome::cancelled) {
      // A refusal in the browser is the user's own answer; a browser that
      // never answered leaves the user wondering, so they are told.
      if (result.unanswered) errorText.set(kDirectoryUnansweredText);
      co_return;
    }
    // An empty token counts as a failure although nothing was thrown.
    if (result.accessToken.isEmpty()) {
      errorText.set(result.unavailable ? kDirectoryUnavailableText : kLoginErrorText);
      co_return;
    }
    buttonText.set(QStringLiteral("Logging in"));
    errorText.set(QString());
    auto exchanging = services_.auth.loginWithToken(result.accessToken);
    co_await std::move(exchanging);
  } catch (const std::exception& e) {
    logFailureUnlessRefused(logUi, "Directory login failed", std::current_exception());
    errorText.set(kLoginErrorText);
  }
}

}  // namespace veltrix
