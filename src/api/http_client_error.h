#pragma once
// The one error type of the HTTP client: every failed call raises it.

#include "api/http_types.h"
#include "core/failure_log.h"

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace veltrix::api {

// The platform failure under a failed request.
struct UnderlyingError {
  enum class Type {
    Socket,        // the connection could not be made or broke
    HttpProtocol,  // the HTTP exchange itself failed
    Tls,           // the TLS handshake failed
    Os,            // an operating-system error
    Other,         // anything else (decoding, building a body, ...)
  };
  Type type = Type::Other;
  QString message;
  // The operating-system error under a socket failure, if known.
  std::optional<QString> osMessage;
};

// The HTTP-layer message of a connection that closed before the answer's
// headers, while the request was going out or once it was out: sent once
// more by the interceptor, and a network failure.
inline constexpr char kClosedBeforeHeaders[] = "Connection closed before full header was received";
inline constexpr char kClosedWhileReceiving[] = "Connection closed while receiving data";

enum class HttpErrorKind {
  ConnectionTimeout,
  SendTimeout,
  ReceiveTimeout,
  BadCertificate,
  BadResponse,  // status outside 200 to 299; the answer is attached
  Cancel,
  ConnectionError,
  Unknown,  // a body or answer that does not fit, or any other cause
};

class HttpClientError : public std::exception, public LoggableError {
 public:
  HttpClientError(HttpErrorKind kind, RequestOptions request, std::optional<QString> message,
                  std::optional<UnderlyingError> cause = std::nullopt,
                  std::optional<HttpResponse> response = std::nullopt);

  HttpErrorKind kind() const { return kind_; }
  const std::optional<QString>& message() const { return message_; }
  const std::optional<UnderlyingError>& cause() const { return cause_; }
  const std::optional<HttpResponse>& response() const { return response_; }
  const RequestOptions& request() const { return request_; }
  // The answer's status, or 0 without an answer.
  int statusCode() const { return response_ ? response_->statusCode : 0; }

  // A short text for logs: kind, message, cause and status; never headers.
  const char* what() const noexcept override { return what_.c_str(); }
  // Kind, method, path and status: the message and cause may quote the
  // service's answer or the user's input.
  QString logText() const override;
  // An answer of 400 to 499: the service said no to what was asked.
  bool isRefusal() const override;

 private:
  QString headline() const;

  HttpErrorKind kind_;
  RequestOptions request_;
  std::optional<QString> message_;
  std::optional<UnderlyingError> cause_;
  std::optional<HttpResponse> response_;
  std::string what_;
};

const char* toString(HttpErrorKind kind);

}  // namespace veltrix::api
