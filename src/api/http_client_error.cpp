/*
 * Turns a failed call into one exception object and decides which texts about it may be shown
 * where. The constructor stores the request, cause and answer, then builds the full text once from
 * the shared headline. The log text starts from that same headline but adds only the type of the
 * cause, so the two differ in how much they reveal.
 */
#include "api/http_client_error.h"

namespace veltrix::api {
namespace {

const char* causeName(UnderlyingError::Type type) {
  switch (type) {
    case UnderlyingError::Type::Socket:
      return "SocketException";
    case UnderlyingError::Type::HttpProtocol:
      return "HttpException";
    case UnderlyingError::Type::Tls:
      return "HandshakeException";
    case UnderlyingError::Type::Os:
      return "OSError";
    case UnderlyingError::Type::Other:
      return "Error";
  }
  return "Error";
}

}  // namespace

const char* toString(HttpErrorKind kind) {
  switch (kind) {
    case HttpErrorKind::ConnectionTimeout:
      return "connectionTimeout";
    case HttpErrorKind::SendTimeout:
      return "sendTimeout";
    case HttpErrorKind::ReceiveTimeout:
      return "receiveTimeout";
    case HttpErrorKind::BadCertificate:
      return "badCertificate";
    case HttpErrorKind::BadResponse:
      return "badResponse";
    case HttpErrorKind::Cancel:
      return "cancel";
    case HttpErrorKind::ConnectionError:
      return "connectionError";
    case HttpErrorKind::Unknown:
      return "unknown";
  }
  return "unknown";
}

HttpClientError::HttpClientError(HttpErrorKind kind, RequestOptions request, std::optional<QString> message,
                                 std::optional<UnderlyingError> cause, std::optional<HttpResponse> response)
    : kind_(kind),
      request_(std::move(request)),
      message_(std::move(message)),
      cause_(std::move(cause)),
      response_(std::move(response)) {
  // Runs after the initializer list, so headline() reads members already filled; the parameters
  // are moved from by now.
  QString text = headline();
  if (message_) text += QStringLiteral(": ") + *message_;
  // Both values go in through one arg() call, so a "%1" inside the cause's message stays literal.
  if (cause_) text += QStringLiteral(" (%1: %2)").arg(QLatin1String(causeName(cause_->type)), cause_->message);
  // Stored because what() is noexcept and returns a pointer, which must outlive the call.
  what_ = text.toStdString();
}

QString HttpClientError::headline() const {
  // Method and path only: the query and headers may carry personal data or the token.
  QString text = QStringLiteral("HttpClientError [%1] %2 %3")
                     .arg(QLatin1String(toString(kind_)), QString::fromLatin1(request_.method), request_.path);
  // arg() binds to this literal alone, so a "%20" in the path is left untouched.
  if (response_) text += QStringLiteral(" status %1").arg(response_->statusCode);
  return text;
}

QString HttpClientError::logText() const {
  if (!cause_) return headline();
  return headline() + QStringLiteral(" (%1)").arg(QLatin1String(causeName(cause_->type)));
}

// Without an answer statusCode() is 0 and fails the range: 404 is a refusal, 500 is not.
bool HttpClientError::isRefusal() const {
  constexpr int kFirstRefusal = 400;
  constexpr int kFirstServerFault = 500;
  return kind_ == HttpErrorKind::BadResponse && statusCode() >= kFirstRefusal && statusCode() < kFirstServerFault;
}

}  // namespace veltrix::api
