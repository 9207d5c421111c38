/*
 * Adds session state to outgoing requests and reacts to what comes back, looking up ApiSession in
 * the service locator at each use. Answers may replace the roles or run the debug callback. A
 * failure takes one of two paths: a 401 may revoke the session, while a connection closed before
 * the headers may be sent again. A response returned from there replaces the failure, and nullopt
 * leaves it standing.
 */
#include "api/veltrix_interceptor.h"

#include "api/api_config.h"
#include "api/api_session.h"
#include "api/http_client_error.h"
#include "core/json_depth.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "model/user_role.h"

#include <nlohmann/json.hpp>

namespace veltrix::api {

VeltrixInterceptor::VeltrixInterceptor(HttpClient& client, std::function<void()> onSendDebug)
    : client_(client), onSendDebug_(std::move(onSendDebug)) {}

QByteArray versionHeader(const QString& appVersion, bool lightMode) {
  QByteArray value = appVersion.toUtf8() + ':' + kPlatformToken;
  if (lightMode) value += "-L";
  return value;
}

std::optional<std::set<UserRole>> parseRolesHeader(const QByteArray& value) {
  // Depth is checked first, so a value nested too deeply is refused before the parser builds it.
  if (!jsonDepthWithin(std::string_view(value.constData(), std::size_t(value.size())))) return std::nullopt;
  const auto parsed = nlohmann::json::parse(value.constData(), value.constData() + value.size(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array()) return std::nullopt;
  // The set merges duplicates, also several unknown codes into one undefined. An empty array gives
  // an empty set, not an absent one, so onResponse still hands it to the session.
  std::set<UserRole> roles;
  for (const auto& element : parsed) {
    // A single element such as 1.5 or a string refuses the whole value, not just itself.
    if (!element.is_number_integer()) return std::nullopt;
    roles.insert(wire::enumTryFromCode<UserRole>(element.get<std::int64_t>()).value_or(UserRole::undefined));
  }
  return roles;
}

bool sentWithCurrentSession(const RequestOptions& request, const std::optional<QString>& currentToken) {
  // Without a session there is nothing a late answer could end by mistake.
  if (!currentToken) return true;
  // A call sent with token A that fails after a sign-in with token B compares "Bearer A" with
  // "Bearer B", so the new session stays.
  return request.headers->value("Authorization") == "Bearer " + currentToken->toUtf8();
}

QCoro::Task<> VeltrixInterceptor::onRequest(RequestOptions& options) {
  const ApiSession& session = locator().get<ApiSession>();
  if (const auto token = session.sessionToken()) options.headers->set("Authorization", "Bearer " + token->toUtf8());
  options.headers->set("x-veltrix-version", versionHeader(session.appVersion(), session.isLightMode()));
  co_return;
}

QCoro::Task<> VeltrixInterceptor::onResponse(HttpResponse& response) {
  if (const auto roles = response.header("x-veltrix-roles")) {
    if (const auto parsed = parseRolesHeader(*roles)) {
      locator().get<ApiSession>().setRoles(*parsed);
    } else {
      qCDebug(logApi) << "Ignoring an unreadable x-veltrix-roles header";
    }
  }
  // The header's presence is enough; its value is not read.
  if (response.headers.contains("x-veltrix-send-debug") && onSendDebug_) onSendDebug_();
  co_return;
}

QCoro::Task<std::optional<HttpResponse>> VeltrixInterceptor::onError(const HttpClientError& error) {
  if (error.response() && error.response()->statusCode == 401) {
    ApiSession& session = locator().get<ApiSession>();
    if (sentWithCurrentSession(error.request(), session.sessionToken())) {
      auto ending = session.revokeTokenData();
      co_await std::move(ending);
    }
    co_return std::nullopt;
  }
  const auto& cause = error.cause();
  if (!cause || cause->type != UnderlyingError::Type::HttpProtocol ||
      cause->message != QLatin1String(kClosedBeforeHeaders))
    co_return std::nullopt;

  QVariantMap& extra = *error.request().extra;
  // The count lives in the request's extra map: the first failure makes it 1 and may go on, a
  // second one with the same map makes it 2 and stops, so re-sends cannot loop.
  const int retries = extra.value(QStringLiteral("retries"), 0).toInt() + 1;
  extra.insert(QStringLiteral("retries"), retries);
  if (retries > 1 || !mayGoOutAgain(error.request())) co_return std::nullopt;
  // Qt may have sent it twice already, on its own.
  if (wireSends(error.request()) >= 2) co_return std::nullopt;
  try {
    auto again = client_.fetch(error.request().makeOptions());
    HttpResponse response = co_await std::move(again);
    co_return response;
  } catch (...) {
    // The caller sees the first failure, not the second.
  }
  co_return std::nullopt;
}

}  // namespace veltrix::api
