/*
 * Collects the parts of one request and turns the raw answer into a typed ApiResponse. A Call
 * gathers method, path, body and limits in one RequestOptions, and take() hands these over or
 * raises the first error kept while building. On the way back the JSON decoders go through
 * decodeWith and answerJson, while decodeBytes never parses. A JSON answer that cannot be decoded
 * becomes an HttpClientError that still carries the answer.
 */
#include "api/endpoint_support.h"

#include "core/json_depth.h"

#include <QUrl>

#include <stdexcept>

namespace veltrix::api {

QString downloadFileName(const Headers& headers, const QString& fallback) {
  const auto value = headers.value("x-veltrix-filename");
  if (!value) return fallback;
  QString name = QString::fromUtf8(*value);
  // The later separator wins, and -1 means there is none: "a/b\c.pdf" has them at 1 and 3, so cut
  // is 3 and "c.pdf" is left. A header value of "a/.." ends as an empty name, not as the fallback.
  const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
  if (cut >= 0) name = name.mid(cut + 1);
  if (name == QLatin1String("..") || name == QLatin1String(".")) name.clear();
  return name;
}

namespace detail {

// For example "a/b?c" becomes "a%2Fb%3Fc"; the escaped text is pure ASCII, so reading it as
// Latin-1 changes nothing.
QString pathSegment(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

Call::Call(QByteArray method, QString path) {
  options_.method = std::move(method);
  options_.path = std::move(path);
}

Call& Call::form(const QueryList& fields) {
  options_.body.kind = RequestBody::Kind::Form;
  options_.body.bytes = encodeUrlPairs(fields);
  options_.contentType = "application/x-www-form-urlencoded";
  return *this;
}

Call& Call::textField(const QString& name, const QString& value) {
  options_.body.kind = RequestBody::Kind::Multipart;
  // Carries no boundary: composeRequest writes its own Content-Type with one for a multipart body.
  options_.contentType = "multipart/form-data";
  options_.body.multipart.append(MultipartField::text(name, value));
  return *this;
}

Call& Call::fileField(const QString& name, const QString& path) {
  options_.body.kind = RequestBody::Kind::Multipart;
  options_.contentType = "multipart/form-data";
  // After an earlier error guard skips this step, so the file is not touched and the first error
  // stays.
  guard([&] {
    try {
      options_.body.multipart.append(MultipartField::file(name, path));
    } catch (const std::exception& e) {
      throw HttpClientError(HttpErrorKind::Unknown, options_, QStringLiteral("Cannot read the file to upload"),
                            UnderlyingError{UnderlyingError::Type::Os, QString::fromUtf8(e.what()), {}});
    }
  });
  return *this;
}

RequestOptions Call::take() {
  // The options are moved out below, so a Call yields them only once.
  if (error_) std::rethrow_exception(error_);
  return std::move(options_);
}

Call& Call::bytes() {
  options_.responseType = ResponseType::Bytes;
  return *this;
}

Call& Call::answerLimit(qint64 bytes) {
  // The client's own maxAnswerBytes still caps this in HttpClient::send, which takes the smaller
  // of the two.
  options_.maxAnswerBytes = bytes;
  return *this;
}

Call& Call::sendOnce() {
  // Makes mayGoOutAgain() false even for a GET; HttpClient::send then passes the body device even
  // when it is empty, which keeps Qt from sending again on its own.
  options_.sendOnce = true;
  return *this;
}

Call& Call::cancelWith(std::shared_ptr<CancelToken> token) {
  options_.cancelToken = std::move(token);
  return *this;
}

Call& Call::headers(const Headers& extra) {
  for (const auto& [name, value] : extra.pairs()) options_.headers->set(name, value);
  return *this;
}

void failDecoding(const HttpResponse& http, const std::exception& cause) {
  throw HttpClientError(HttpErrorKind::Unknown, http.request, QStringLiteral("Cannot read the answer"),
                        UnderlyingError{UnderlyingError::Type::Other, QString::fromUtf8(cause.what()), {}}, http);
}

std::optional<nlohmann::ordered_json> answerJson(const HttpResponse& http) {
  // A body of only whitespace counts as empty too, and decodeWith then leaves the data absent
  // without an error.
  if (http.body.trimmed().isEmpty()) return std::nullopt;
  if (!jsonDepthWithin(std::string_view(http.body.constData(), std::size_t(http.body.size()))))
    throw std::runtime_error("The answer nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  return nlohmann::ordered_json::parse(http.body.constData(), http.body.constData() + http.body.size());
}

ApiResponse<JsonValue> decodeJsonValue(HttpResponse http) {
  // Taken before http is moved away. The parsed tree only proves that the text is JSON; the result
  // keeps the text as it came.
  const QByteArray text = http.body;
  return decodeWith<JsonValue>(std::move(http), [&text](const nlohmann::ordered_json&) { return JsonValue{text}; });
}

ApiResponse<std::int64_t> decodeInteger(HttpResponse http) {
  return decodeWith<std::int64_t>(std::move(http), [](const nlohmann::ordered_json& json) -> std::int64_t {
    // Refuses 5.0 as well, since it parses as a floating-point number. 9223372036854775807 passes
    // both checks, and one more fails the next.
    if (!json.is_number_integer()) throw std::invalid_argument("the answer is not an integer");
    // An unsigned number above the signed range would wrap to a negative one.
    if (json.is_number_unsigned() && json.get<std::uint64_t>() > std::uint64_t(INT64_MAX))
      throw std::out_of_range("the answer is outside the 64-bit integer range");
    return json.get<std::int64_t>();
  });
}

ApiResponse<QByteArray> decodeBytes(HttpResponse http) {
  ApiResponse<QByteArray> response;
  // Has to come before the move below, which takes the body away; an empty body leaves the data
  // absent.
  if (!http.body.isEmpty()) response.data = http.body;
  response.http = std::move(http);
  return response;
}

}  // namespace detail
}  // namespace veltrix::api
