/*
 * Turns calls about directory users and user configurations into REST requests: each method fills
 * a detail::Call and hands it to detail::send, which fetches it and decodes the answer. None is a
 * coroutine itself, so the returned task needs the client to stay alive but not the UserApi
 * object.
 */
#include "api/user_api.h"

#include "api/endpoint_support.h"
#include "api/wire_codec.h"
#include "model/user_ad_search_results.h"
#include "model/user_config.h"
#include "model/user_config_update.h"
#include "model/user_config_update_result.h"
#include "model/user_result.h"

namespace veltrix::api {

QCoro::Task<ApiResponse<UserAdSearchResults>> UserApi::searchAdUser(QString query) {
  detail::Call call("GET", QStringLiteral("/user/search/ad"));
  call.query(QStringLiteral("query"), query);
  return detail::send<UserAdSearchResults>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<UserResult>> UserApi::createUserFromAd(QString username) {
  detail::Call call("POST", QStringLiteral("/user/new/ad"));
  // The name travels in the query although this is a POST; no body is set.
  call.query(QStringLiteral("username"), username);
  return detail::send<UserResult>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<UserConfig>> UserApi::getUserConfiguration(std::int64_t userId) {
  detail::Call call("GET", QStringLiteral("/user/config"));
  call.query(QStringLiteral("user_id"), userId);
  return detail::send<UserConfig>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<UserConfigUpdateResult>> UserApi::updateUserConfiguration(UserConfigUpdate update) {
  detail::Call call("POST", QStringLiteral("/user/update"));
  // The lambda borrows update, which lives only until this method returns.
  call.json([&] { return detail::writeObject(update); });
  return detail::send<UserConfigUpdateResult>(*client_, std::move(call));
}

}  // namespace veltrix::api
