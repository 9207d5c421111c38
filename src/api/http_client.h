#pragma once
// The HTTP client under every endpoint: base options, interceptors, time-outs,
// redirects and the mapping of platform failures to HttpClientError.

#include "api/http_types.h"
#include "core/liveness.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace veltrix::api {

class HttpClientError;
class ConnectionSlots;

// Hooks around every request. Each runs on the UI thread; a hook may throw
// to fail the call.
class Interceptor {
 public:
  virtual ~Interceptor() = default;
  // Before sending; may change the options.
  virtual QCoro::Task<> onRequest(RequestOptions& options);
  // After an answer that passed status validation.
  virtual QCoro::Task<> onResponse(HttpResponse& response);
  // After a failure: a response resolves the call with it, nothing passes
  // the failure on.
  virtual QCoro::Task<std::optional<HttpResponse>> onError(const HttpClientError& error);
};

struct BaseOptions {
  QString baseUrl;
  std::chrono::milliseconds connectTimeout{5000};
  std::chrono::milliseconds receiveTimeout{3000};
  // When set, no call takes a longer answer than this, whatever its kind.
  std::optional<qint64> maxAnswerBytes = std::nullopt;
};

class HttpClient {
 public:
  explicit HttpClient(BaseOptions options);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  BaseOptions& options() { return options_; }
  const BaseOptions& options() const { return options_; }
  void addInterceptor(std::shared_ptr<Interceptor> interceptor);

  // Sends one request through the interceptors. Fails with HttpClientError.
  QCoro::Task<HttpResponse> fetch(RequestOptions options);

 private:
  QCoro::Task<HttpResponse> send(RequestOptions options);

  BaseOptions options_;
  std::vector<std::shared_ptr<Interceptor>> interceptors_;
  std::unique_ptr<QNetworkAccessManager> network_;
  std::shared_ptr<ConnectionSlots> slots_;
  // Last, so it is the first to go: a request resumed afterwards touches nothing of the client.
  Liveness liveness_;
};

// Whether a request whose connection closed before its answer may go out
// once more: only one that reads (GET) and whose caller does not send it
// again itself. Any other may have done its work at the service already (a
// lot made, a note changed), so it goes out once per call and its caller
// decides what follows (the outbox's back-off).
bool mayGoOutAgain(const RequestOptions& options);

// How often a request went out on the wire, Qt's own re-sends included,
// over all the sends that share its extra map (a re-send shares it).
int wireSends(const RequestOptions& options);

// Plain http is accepted only for loopback hosts, so the session token never
// travels in clear over a real network.
bool isAllowedServiceAddress(const QUrl& url);

}  // namespace veltrix::api
