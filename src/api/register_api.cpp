/*
 * Builds the requests for registering, checking completion, asking for a password reset and
 * deleting the account. The registration goes out as a JSON body and is answered with its own
 * result type; the others are answered with a SuccessResponse and carry at most one query
 * parameter.
 */
#include "api/register_api.h"

#include "api/endpoint_support.h"
#include "api/wire_codec.h"
#include "model/registration_request.h"
#include "model/registration_request_results.h"
#include "model/success_response.h"

namespace veltrix::api {

QCoro::Task<ApiResponse<RegistrationRequestResults>> RegisterApi::newRegistration(RegistrationRequest request) {
  detail::Call call("POST", QStringLiteral("/register/new"));
  call.json([&] { return detail::writeObject(request); });
  return detail::send<RegistrationRequestResults>(*client_, std::move(call));
}

// Makes a single check per call; waiting and asking again is up to the caller.
QCoro::Task<ApiResponse<SuccessResponse>> RegisterApi::checkRegistrationComplete(QString statusKey) {
  detail::Call call("GET", QStringLiteral("/register/check-complete"));
  call.query(QStringLiteral("status_key"), statusKey);
  return detail::send<SuccessResponse>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<SuccessResponse>> RegisterApi::requestPasswordReset(QString email) {
  detail::Call call("POST", QStringLiteral("/register/password-reset/request"));
  call.query(QStringLiteral("email"), email);
  return detail::send<SuccessResponse>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<SuccessResponse>> RegisterApi::deleteExternalUser() {
  // There is no parameter to add, so the Call is passed as a temporary and needs no move.
  return detail::send<SuccessResponse>(*client_, detail::Call("POST", QStringLiteral("/register/delete")));
}

}  // namespace veltrix::api
