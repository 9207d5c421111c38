#pragma once
// The registration page's state: the form, the request, and the poll that
// signs the new user in once the account has been activated by e-mail.

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/observable.h"

namespace veltrix {

namespace api {
class VeltrixApi;
}
class AuthService;

// The services the registration page works with.
struct RegisterServices {
  api::VeltrixApi& api;
  AuthService& auth;
  // The registered ones.
  static RegisterServices fromLocator();
};

inline const QString kRegisterDefaultError =
    QStringLiteral("Failed to register a new account. Please try again later.");

// The poll's wait after a round: 5 s plus a tenth of the whole minutes since
// the start, in whole seconds.
std::chrono::seconds registrationPollWait(std::chrono::milliseconds elapsed);
inline constexpr std::chrono::hours kRegistrationPollLimit{2};

class RegisterController : public std::enable_shared_from_this<RegisterController> {
 public:
  // The registered services.
  RegisterController();
  explicit RegisterController(RegisterServices services);
  // Stops the poll before its next round; the password is wiped.
  ~RegisterController();

  Observable<QString> errorText{QString()};
  Observable<bool> registerEnabled{false};
  Observable<bool> busy{false};
  Observable<bool> sent{false};

  // The form; each change recomputes registerEnabled.
  void setEmail(const QString& text);
  void setFirstName(const QString& text);
  void setLastName(const QString& text);
  void setPassword(const QString& text);
  void setPasswordConfirmation(const QString& text);
  const QString& email() const { return email_; }

  void updateRegisterButton();
  // Sends the form; ignored unless it is complete and no request runs.
  QCoro::Task<> startNewRegistration();
  // Asks every few seconds whether the account is active and signs in when
  // it is; ends at "/login" after two hours. Network failures are retried.
  QCoro::Task<> pollRegistrationStatus();
  // Signs the new user in; not while a sign-in runs. Success ends the poll.
  QCoro::Task<> login();
  // Leaves the page: one step back in the history.
  static void goBack();

  bool isPolling() const { return *polling_; }
  const std::optional<QString>& statusKey() const { return statusKey_; }

  // How the poll waits (tests shorten it).
  std::function<QCoro::Task<>(std::chrono::milliseconds)> wait;

 private:
  RegisterServices services_;
  QString email_;
  QString firstName_;
  QString lastName_;
  QString password_;
  QString confirmation_;
  std::optional<QString> statusKey_;
  // Shared with a running poll, which may outlive a round of this object.
  std::shared_ptr<bool> polling_ = std::make_shared<bool>(false);
  bool signingIn_ = false;
};

}  // namespace veltrix
