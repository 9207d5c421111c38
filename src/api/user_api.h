#pragma once
// Endpoints of directory users and user configurations.

#include "api/api_response.h"
#include "api/http_types.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace veltrix {
class UserAdSearchResults;
class UserConfig;
class UserConfigUpdate;
class UserConfigUpdateResult;
class UserResult;
}  // namespace veltrix

namespace veltrix::api {

class HttpClient;

class UserApi {
 public:
  explicit UserApi(HttpClient& client) : client_(&client) {}

  // GET "/user/search/ad"
  QCoro::Task<ApiResponse<UserAdSearchResults>> searchAdUser(QString query);
  // POST "/user/new/ad"
  QCoro::Task<ApiResponse<UserResult>> createUserFromAd(QString username);
  // GET "/user/config"
  QCoro::Task<ApiResponse<UserConfig>> getUserConfiguration(std::int64_t userId);
  // POST "/user/update"
  QCoro::Task<ApiResponse<UserConfigUpdateResult>> updateUserConfiguration(UserConfigUpdate update);

 private:
  HttpClient* client_;
};

}  // namespace veltrix::api
