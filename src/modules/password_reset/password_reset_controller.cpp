/*
 * Holds the state of the reset form and sends its request. The address comes in through
 * updateResetButton, which also sets the flag resetPassword requires; the outcome goes out through
 * the observables, as sent on success and errorText on failure.
 */
#include "modules/password_reset/password_reset_controller.h"

#include "api/register_api.h"
#include "api/veltrix_api.h"
#include "controllers/navigation_service.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "model/success_response.h"

namespace veltrix {

bool PasswordResetController::updateResetButton(const QString& email) {
  email_ = email;
  resetEnabled.set(!email_.isEmpty());
  return resetEnabled.get();
}

QCoro::Task<> PasswordResetController::resetPassword() {
  if (!resetEnabled.get() || busy.get()) co_return;
  // Keeps the controller alive until the answer is in, even if the page lets go of it; this
  // requires that a shared_ptr owns it.
  const auto self = shared_from_this();
  busy.set(true);
  errorText.set(QString());
  try {
    auto api = locator().get<api::VeltrixApi>().getRegisterApi();
    auto sending = api.requestPasswordReset(email_);
    const auto answer = co_await std::move(sending);
    if (!answer.data || !answer.data->success()) {
      const QString message = answer.data ? answer.data->message().value_or(QString()) : QString();
      // The service's own message is shown when it gives one.
      errorText.set(message.isEmpty() ? kPasswordResetDefaultError : message);
    } else {
      sent.set(true);
    }
  } catch (const std::exception& e) {
    logFailureUnlessRefused(logUi, "Password reset failed", std::current_exception());
    errorText.set(kPasswordResetDefaultError);
  }
  busy.set(false);
}

void PasswordResetController::returnToLogin() { locator().get<NavigationService>().go(QStringLiteral("/login")); }

}  // namespace veltrix
