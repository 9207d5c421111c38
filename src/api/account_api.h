/*
 * Offers the account operations as asynchronous calls over one HTTP client. A caller passes a
 * filled model object or plain ids and awaits the task for the decoded answer together with its
 * HTTP details. The object holds nothing but the client, so calls share no other state here.
 */
#pragma once
// Endpoints of builders and their per-division names.

#include "api/api_response.h"
#include "api/http_types.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace veltrix {
// Names are enough for these declarations; code that makes a call or reads its answer needs the
// full model headers.
class AccountCreate;
class AccountCreateResult;
class AccountUpdate;
class AccountUpdateResult;
class DivisionAccountConfigResult;
}  // namespace veltrix

namespace veltrix::api {

class HttpClient;

class AccountApi {
 public:
  explicit AccountApi(HttpClient& client) : client_(&client) {}

  // POST "/account/new"
  QCoro::Task<ApiResponse<AccountCreateResult>> newAccount(AccountCreate account);
  // POST "/account/update"
  QCoro::Task<ApiResponse<AccountUpdateResult>> updateAccount(AccountUpdate update);
  // POST "/account/division/add"
  QCoro::Task<ApiResponse<DivisionAccountConfigResult>> addDivisionAccountConfig(std::int64_t divisionId,
                                                                                 std::int64_t accountId,
                                                                                 QString divisionAccountName);
  // POST "/account/division/delete"
  QCoro::Task<ApiResponse<JsonValue>> deleteDivisionAccountConfig(std::int64_t divisionAccountConfigId);

 private:
  // Not owned: the client must outlive this object and its copies, which share it.
  HttpClient* client_;
};

}  // namespace veltrix::api
