#pragma once
// The client's one interceptor: session and version headers on every request,
// roles and the database request read from every answer, the end of the
// session on 401, and one re-send when the connection closed before the headers.

#include "api/http_client.h"
#include "api/http_client_error.h"

#include <QByteArray>

#include <functional>
#include <optional>
#include <set>

namespace veltrix {
enum class UserRole : int;
}  // namespace veltrix

namespace veltrix::api {

class VeltrixInterceptor : public Interceptor {
 public:
  // `client` re-sends requests; `onSendDebug` runs for every answer that asks
  // for the local database.
  VeltrixInterceptor(HttpClient& client, std::function<void()> onSendDebug);

  QCoro::Task<> onRequest(RequestOptions& options) override;
  QCoro::Task<> onResponse(HttpResponse& response) override;
  QCoro::Task<std::optional<HttpResponse>> onError(const HttpClientError& error) override;

 private:
  HttpClient& client_;
  std::function<void()> onSendDebug_;
};

// The x-veltrix-version value: version, ":", platform, and "-L" in light mode.
QByteArray versionHeader(const QString& appVersion, bool lightMode);
// The roles of an x-veltrix-roles value (a JSON array of role codes); a code
// the client does not know becomes `undefined`. Absent when the value is not
// such an array.
std::optional<std::set<UserRole>> parseRolesHeader(const QByteArray& value);

// A 401 ends the session only when the request carried the session's own
// token: the answer to a call of an earlier session must not end a new one.
bool sentWithCurrentSession(const RequestOptions& request, const std::optional<QString>& currentToken);

}  // namespace veltrix::api
