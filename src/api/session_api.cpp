/*
 * Opens and ends a session with the server and uploads a database file. Both login methods post
 * form fields and are answered with a LoginResponse, while the user check sends just a name in the
 * query. No method here stores anything from an answer, so the caller must take what it needs from
 * the returned response.
 */
#include "api/session_api.h"

#include "api/endpoint_support.h"
#include "api/wire_codec.h"
#include "model/login_response.h"
#include "model/success_response.h"
#include "model/user_check_response.h"

namespace veltrix::api {

QCoro::Task<ApiResponse<LoginResponse>> SessionApi::login(QString username, QString password, QString clientId) {
  detail::Call call("POST", QStringLiteral("/login"));
  // The field names follow the OAuth 2.0 password grant; grant_type is fixed because this method
  // offers no other grant.
  call.form({{QStringLiteral("grant_type"), QStringLiteral("password")},
             {QStringLiteral("username"), username},
             {QStringLiteral("password"), password},
             {QStringLiteral("client_id"), clientId},
             {QStringLiteral("client_secret"), QStringLiteral("")}});
  return detail::send<LoginResponse>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<LoginResponse>> SessionApi::loginWithToken(QString token, QString deviceId) {
  detail::Call call("POST", QStringLiteral("/login/with_token"));
  // The token stands in for name and password, so neither they nor a grant_type are sent.
  call.form({{QStringLiteral("token"), token}, {QStringLiteral("device_id"), deviceId}});
  return detail::send<LoginResponse>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<UserCheckResponse>> SessionApi::loginUserCheck(QString username) {
  detail::Call call("POST", QStringLiteral("/login/user_check"));
  call.query(QStringLiteral("username"), username);
  return detail::send<UserCheckResponse>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<JsonValue>> SessionApi::endSession(Headers headers) {
  detail::Call call("POST", QStringLiteral("/bye"));
  // Headers given by the caller go onto this one Call; by default the set is empty.
  call.headers(headers);
  return detail::send<JsonValue>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<SuccessResponse>> SessionApi::uploadDatabase(QString filePath) {
  detail::Call call("POST", QStringLiteral("/upload_database"));
  call.fileField(QStringLiteral("file"), filePath);
  return detail::send<SuccessResponse>(*client_, std::move(call));
}

}  // namespace veltrix::api
