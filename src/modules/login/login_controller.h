#pragma once
// The sign-in page's state: user name and password, or the directory
// sign-in for users the service names as directory users.

#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

#include "core/observable.h"

namespace veltrix {

namespace api {
class VeltrixApi;
}
class AuthService;
class DirectorySignIn;

// The services the sign-in page works with.
struct LoginServices {
  AuthService& auth;
  api::VeltrixApi& api;
  // Whether it is configured decides whether any user signs in through it.
  DirectorySignIn& directory;
  // The registered ones.
  static LoginServices fromLocator();
};

inline const QString kLoginErrorText = QStringLiteral("Login error, please try again later.");
inline const QString kDirectoryUnavailableText = QStringLiteral(
    "Directory sign-in is unavailable: this installation of Veltrix is incomplete. Please reinstall it.");
inline const QString kDirectoryUnansweredText =
    QStringLiteral("The sign-in window was closed before the sign-in finished. Please try again.");

class LoginController : public std::enable_shared_from_this<LoginController> {
 public:
  // The registered services.
  LoginController();
  explicit LoginController(LoginServices services);
  ~LoginController();

  Observable<bool> busy{false};
  Observable<bool> loginEnabled{false};
  Observable<QString> errorText{QString()};
  Observable<QString> buttonText{QStringLiteral("Login")};
  // 1.0 shows the password field and the "Login" button, 0.0 hides them.
  Observable<double> passwordOpacity{1.0};
  Observable<bool> isDirectoryUser{false};

  const QString& username() const { return username_; }
  const QString& checkedUsername() const { return checkedUsername_; }
  bool hasPassword() const { return !password_.isEmpty(); }

  // The user-name field changed: undo a confirmed directory user whose name
  // changed, else ask the service about a name that looks like an address.
  void onUsernameChanged(const QString& text);
  // The password field changed.
  void onPasswordChanged(const QString& text);
  void updateLoginButtonEnabled();
  void maybeToggleLoginView();
  void resetLogin();

  // Password sign-in; ignored while a sign-in runs.
  QCoro::Task<> login();
  // Directory sign-in; ignored while a sign-in runs.
  QCoro::Task<> loginMfa();

  // Asks the service whether the name signs in through the directory; an
  // answer for a name that is no longer typed is ignored. Without a
  // configured directory sign-in every user signs in with a password.
  QCoro::Task<> checkUsernameMfa(QString username);

 private:
  LoginServices services_;
  QString username_;
  QString password_;
  QString checkedUsername_;
};

// Whether a typed name is sent to the user check: an address whose name
// ends in ".com", ".net" or ".us", in any case.
bool shouldCheckUsername(const QString& text);

}  // namespace veltrix
