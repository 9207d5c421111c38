/*
 * Deletes the user's account in one coroutine: it asks the service, then on success revokes the
 * session's tokens and starts emptying the local database, or on failure puts a message into the
 * dialog's state. The result tells the caller whether to treat the account as gone.
 */
#include "modules/settings/delete_account_dialog_controller.h"

#include "api/conversions.h"
#include "api/register_api.h"
#include "api/veltrix_api.h"
#include "controllers/auth_service.h"
#include "core/async.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "model/success_response.h"

namespace veltrix {

QCoro::Task<bool> DeleteAccountDialogController::deleteAccount() {
  // A call made while an earlier one is still saving returns false without sending again and
  // leaves the error text as it is.
  if (state.saving.get()) co_return false;
  SavingScope saving(state.saving);
  QString error;
  try {
    auto api = locator().get<api::VeltrixApi>().getRegisterApi();
    auto sending = api.deleteExternalUser();
    const auto answer = co_await std::move(sending);
    if (answer.data && answer.data->success()) {
      auto& auth = locator().get<AuthService>();
      auto revoking = auth.revokeTokenData();
      co_await std::move(revoking);
      // Not awaited, so the result does not wait for the database to be emptied.
      spawn(locator().get<db::AppDb>().deleteAllData());
      co_return true;
    }
    error = answer.data ? answer.data->message().value_or(QString()) : QString::fromUtf8(kDefaultErrorMessage);
    // The signed-in user is the one stored under "user".
    const std::optional<User> user = locator().get<AuthService>().user.get();
    if (user) error = api::fullName(*user) + QStringLiteral(": ") + error;
  } catch (...) {
    logFailure(logPages, "Account deletion failed", std::current_exception());
    error = QString::fromUtf8(kDefaultErrorMessage);
  }
  state.errorText.set(error);
  co_return false;
}

}  // namespace veltrix
