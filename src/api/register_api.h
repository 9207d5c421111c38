#pragma once
// Endpoints of registration, password reset and account deletion.

#include "api/api_response.h"
#include "api/http_types.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace veltrix {
class RegistrationRequest;
class RegistrationRequestResults;
class SuccessResponse;
}  // namespace veltrix

namespace veltrix::api {

class HttpClient;

class RegisterApi {
 public:
  explicit RegisterApi(HttpClient& client) : client_(&client) {}

  // POST "/register/new"
  QCoro::Task<ApiResponse<RegistrationRequestResults>> newRegistration(RegistrationRequest request);
  // GET "/register/check-complete"
  QCoro::Task<ApiResponse<SuccessResponse>> checkRegistrationComplete(QString statusKey);
  // POST "/register/password-reset/request"
  QCoro::Task<ApiResponse<SuccessResponse>> requestPasswordReset(QString email);
  // POST "/register/delete"
  QCoro::Task<ApiResponse<SuccessResponse>> deleteExternalUser();

 private:
  HttpClient* client_;
};

}  // namespace veltrix::api
