#pragma once
// Endpoints of sign-in, sign-out and the database upload.

#include "api/api_response.h"
#include "api/http_types.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace veltrix {
class LoginResponse;
class SuccessResponse;
class UserCheckResponse;
}  // namespace veltrix

namespace veltrix::api {

class HttpClient;

class SessionApi {
 public:
  explicit SessionApi(HttpClient& client) : client_(&client) {}

  // POST "/login"
  QCoro::Task<ApiResponse<LoginResponse>> login(QString username, QString password, QString clientId);
  // POST "/login/with_token"
  QCoro::Task<ApiResponse<LoginResponse>> loginWithToken(QString token, QString deviceId);
  // POST "/login/user_check"
  QCoro::Task<ApiResponse<UserCheckResponse>> loginUserCheck(QString username);
  // POST "/bye"
  QCoro::Task<ApiResponse<JsonValue>> endSession(Headers headers = {});
  // POST "/upload_database"
  QCoro::Task<ApiResponse<SuccessResponse>> uploadDatabase(QString filePath);

 private:
  HttpClient* client_;
};

}  // namespace veltrix::api
