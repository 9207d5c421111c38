/*
 * Builds a POST request for an account operation and moves it into detail::send, whose task is the
 * method's result. Whole records travel as a JSON body, while the per-division name calls put
 * their few values in the query. No method here is a coroutine itself: each returns the task of
 * detail::send directly, so its own parameters are gone once it returns.
 */
#include "api/account_api.h"

#include "api/endpoint_support.h"
#include "api/wire_codec.h"
#include "model/account_create.h"
#include "model/account_create_result.h"
#include "model/account_update.h"
#include "model/account_update_result.h"
#include "model/division_account_config_result.h"

namespace veltrix::api {

QCoro::Task<ApiResponse<AccountCreateResult>> AccountApi::newAccount(AccountCreate account) {
  detail::Call call("POST", QStringLiteral("/account/new"));
  // The lambda refers to the parameter, which does not outlive this method, so it must run before
  // the return and not be kept for later.
  call.json([&] { return detail::writeObject(account); });
  return detail::send<AccountCreateResult>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<AccountUpdateResult>> AccountApi::updateAccount(AccountUpdate update) {
  detail::Call call("POST", QStringLiteral("/account/update"));
  call.json([&] { return detail::writeObject(update); });
  return detail::send<AccountUpdateResult>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<DivisionAccountConfigResult>> AccountApi::addDivisionAccountConfig(
    std::int64_t divisionId, std::int64_t accountId, QString divisionAccountName) {
  detail::Call call("POST", QStringLiteral("/account/division/add"));
  call.query(QStringLiteral("division_id"), divisionId)
      .query(QStringLiteral("account_id"), accountId)
      .query(QStringLiteral("division_account_name"), divisionAccountName);
  return detail::send<DivisionAccountConfigResult>(*client_, std::move(call));
}

// Takes the id of the division's account entry itself, not the division and account ids that
// addDivisionAccountConfig is given.
QCoro::Task<ApiResponse<JsonValue>> AccountApi::deleteDivisionAccountConfig(std::int64_t divisionAccountConfigId) {
  detail::Call call("POST", QStringLiteral("/account/division/delete"));
  call.query(QStringLiteral("division_account_config_id"), divisionAccountConfigId);
  return detail::send<JsonValue>(*client_, std::move(call));
}

}  // namespace veltrix::api
