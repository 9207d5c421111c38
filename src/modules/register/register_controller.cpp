/*
 * Collects the registration form, submits it, then asks the service at intervals whether the
 * registration is complete and signs the user in. The field setters recompute registerEnabled,
 * which startNewRegistration requires; an accepted request stores statusKey_ and starts the poll,
 * and a successful check starts login with the e-mail and password still held here. polling_ is a
 * shared flag of which the loop keeps its own pointer, so a finished sign-in or the destructor can
 * stop a loop that is asleep.
 */
#include "modules/register/register_controller.h"

#include <QRegularExpression>

#include <qcoro/qcorotimer.h>

#include "api/http_client_error.h"
#include "api/network_failure.h"
#include "api/register_api.h"
#include "api/veltrix_api.h"
#include "controllers/auth_service.h"
#include "controllers/navigation_service.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "model/registration_request.h"
#include "model/registration_request_results.h"
#include "model/success_response.h"
#include "modules/login/login_controller.h"

namespace veltrix {

namespace {

QCoro::Task<> sleepFor(std::chrono::milliseconds duration) {
  auto sleeping = QCoro::sleepFor(duration);
  co_await std::move(sleeping);
}

void wipe(QString& text) {
  text.fill(u'\0');
  text.clear();
}

}  // namespace

std::chrono::seconds registrationPollWait(std::chrono::milliseconds elapsed) {
  // Whole minutes, so the wait grows by one second for every full ten minutes: 5 seconds at first,
  // and 5 + 25 / 10 = 7 seconds after 25 minutes.
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(elapsed).count();
  return std::chrono::seconds(5 + minutes / 10);
}

RegisterServices RegisterServices::fromLocator() {
  return {locator().get<api::VeltrixApi>(), locator().get<AuthService>()};
}

RegisterController::RegisterController() : RegisterController(RegisterServices::fromLocator()) {}

RegisterController::RegisterController(RegisterServices services) : wait(&sleepFor), services_(services) {}

RegisterController::~RegisterController() {
  statusKey_.reset();
  *polling_ = false;
  wipe(password_);
  wipe(confirmation_);
}

void RegisterController::setEmail(const QString& text) {
  email_ = text;
  updateRegisterButton();
}
void RegisterController::setFirstName(const QString& text) {
  firstName_ = text;
  updateRegisterButton();
}
void RegisterController::setLastName(const QString& text) {
  lastName_ = text;
  updateRegisterButton();
}
void RegisterController::setPassword(const QString& text) {
  password_ = text;
  updateRegisterButton();
}
void RegisterController::setPasswordConfirmation(const QString& text) {
  confirmation_ = text;
  updateRegisterButton();
}

void RegisterController::updateRegisterButton() {
  static const QRegularExpression address(QStringLiteral("[^@]+@[^@]+\\.[^@]+"));
  registerEnabled.set(!email_.isEmpty() && !firstName_.isEmpty() && !lastName_.isEmpty() && !password_.isEmpty() &&
                      !confirmation_.isEmpty() && password_ == confirmation_ && address.match(email_).hasMatch());
}

QCoro::Task<> RegisterController::startNewRegistration() {
  if (!registerEnabled.get() || busy.get()) co_return;
  // Keeps the controller alive until the answer has been dealt with, even if the page drops it
  // meanwhile.
  const auto self = shared_from_this();
  busy.set(true);
  try {
    const RegistrationRequest request = RegistrationRequestBuilder()
                                            .email(email_)
                                            .firstName(firstName_)
                                            .lastName(lastName_)
                                            .password(password_)
                                            .build();
    auto api = services_.api.getRegisterApi();
    auto sending = api.newRegistration(request);
    const auto answer = co_await std::move(sending);
    if (!answer.data || !answer.data->success()) {
      const QString message = answer.data ? answer.data->message().value_or(QString()) : QString();
      errorText.set(message.isEmpty() ? kRegisterDefaultError : message);
    } else {
      sent.set(true);
      // The key has to be stored before the poll starts, because the loop ends at once without
      // one. The poll is spawned and not awaited, so busy clears as soon as the request is
      // answered.
      statusKey_ = answer.data->statusKey();
      spawn(pollRegistrationStatus());
    }
  } catch (const std::exception& e) {
    logFailureUnlessRefused(logUi, "Registration failed", std::current_exception());
    errorText.set(kRegisterDefaultError);
  }
  busy.set(false);
}

QCoro::Task<> RegisterController::pollRegistrationStatus() {
  // The flag admits one loop at a time.
  if (*polling_) co_return;
  // Held weakly: dropping the page ends the poll at its next round.
  const std::weak_ptr<RegisterController> weak = weak_from_this();
  // The loop's own hold on the flag, still readable after the controller is gone.
  const auto polling = polling_;
  // A monotonic clock, so that setting the system time neither shortens nor stretches the limit.
  const std::int64_t start = Clock::current().monotonicMillis();
  *polling = true;
  while (true) {
    // A strong reference is taken afresh for each round and covers just the check, so the
    // controller cannot vanish while its members are in use.
    auto self = weak.lock();
    if (!self || !*polling || !self->statusKey_) break;
    const auto elapsed = std::chrono::milliseconds(Clock::current().monotonicMillis() - start);
    if (elapsed >= kRegistrationPollLimit) {
      *polling = false;
      locator().get<NavigationService>().go(QStringLiteral("/login"));
      co_return;
    }
    try {
      auto api = self->services_.api.getRegisterApi();
      auto checking = api.checkRegistrationComplete(*self->statusKey_);
      const auto answer = co_await std::move(checking);
      // A sign-in may have ended the poll while this check was out.
      if (!*polling) break;
      // The sign-in runs beside the loop. If it fails, polling goes on and the next successful
      // check tries again; if it succeeds, it clears the flag and the loop ends.
      if (answer.data && answer.data->success()) spawn(self->login());
    } catch (const api::HttpClientError& error) {
      // Without a connection the check is tried again at the next round,
      // until the time limit; any other failure ends the poll.
      if (!api::isNetworkFailure(error)) {
        logFailureUnlessRefused(logUi, "Registration check failed", std::current_exception());
        *polling = false;
        throw;
      }
      qCDebug(logUi) << "Registration check could not reach the service; trying again";
    }
    auto waiting = self->wait(registrationPollWait(elapsed));
    // Must come before the sleep: holding the reference through it would keep a dropped controller
    // alive. The wait is created first because that needs the member.
    self.reset();
    co_await std::move(waiting);
  }
  *polling = false;
}

QCoro::Task<> RegisterController::login() {
  auto& auth = services_.auth;
  // Two guards: signingIn_ stops a later poll round from starting a second attempt while one is
  // out, and isSigningIn() gives way to a sign-in begun elsewhere.
  if (signingIn_ || auth.isSigningIn()) co_return;
  const auto self = shared_from_this();
  signingIn_ = true;
  try {
    auto signingIn = auth.login(email_, password_);
    co_await std::move(signingIn);
    // Signed in: the poll ends here, not only once the page is dropped. A
    // check answered in between would otherwise sign in a second time.
    *polling_ = false;
  } catch (const std::exception& e) {
    logFailureUnlessRefused(logUi, "Login after registration failed", std::current_exception());
    errorText.set(kLoginErrorText);
  }
  // Cleared after failure as well, or no later round could try again.
  signingIn_ = false;
}

void RegisterController::goBack() { locator().get<NavigationService>().handlePop(true); }

}  // namespace veltrix
