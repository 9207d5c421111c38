#pragma once
// The shape shared by every endpoint method: compose the request, send it
// through the client, decode the answer by its declared type. Only the
// endpoint sources include this (it brings in the JSON library).

#include "api/api_response.h"
#include "api/http_client.h"
#include "api/http_client_error.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <exception>
#include <optional>
#include <utility>

namespace veltrix::api::detail {

// Query values: text as it is, integers in decimal, booleans as true/false.
inline QString queryText(const QString& value) { return value; }
inline QString queryText(std::int64_t value) { return QString::number(value); }
inline QString queryText(int value) { return QString::number(value); }
inline QString queryText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// One value as a single path segment: every reserved character escaped, so an
// id can never add a segment or a query.
QString pathSegment(const QString& value);

// Builds the options of one call.
class Call {
 public:
  Call(QByteArray method, QString path);

  template <typename V>
  Call& query(const QString& key, const V& value) {
    options_.query.append({key, queryText(value)});
    return *this;
  }
  template <typename V>
  Call& query(const QString& key, const std::optional<V>& value) {
    if (value) options_.query.append({key, queryText(*value)});
    return *this;
  }
  // A JSON body made by `write`; a failure to write fails the call unsent.
  template <typename Write>
  Call& json(Write&& write) {
    try {
      const nlohmann::ordered_json body = write();
      options_.body.bytes = QByteArray::fromStdString(body.dump());
    } catch (const std::exception& e) {
      throw HttpClientError(HttpErrorKind::Unknown, options_, QStringLiteral("Cannot write the request body"),
                            UnderlyingError{UnderlyingError::Type::Other, QString::fromUtf8(e.what()), {}});
    }
    options_.body.kind = RequestBody::Kind::Json;
    options_.contentType = "application/json";
    return *this;
  }
  Call& form(const QueryList& fields);
  Call& multipart(QList<MultipartField> fields);
  Call& bytes();
  Call& cancelWith(std::shared_ptr<CancelToken> token);
  Call& headers(const Headers& extra);

  const RequestOptions& options() const { return options_; }
  RequestOptions take() { return std::move(options_); }

 private:
  RequestOptions options_;
};

// A decoding failure: the unknown kind, carrying the answer.
[[noreturn]] void failDecoding(const HttpResponse& http, const std::exception& cause);

// The JSON of an answer; absent for an empty body.
std::optional<nlohmann::ordered_json> answerJson(const HttpResponse& http);

// Decodes a JSON answer with `read`; an empty body gives absent data.
template <typename T, typename Read>
ApiResponse<T> decodeWith(HttpResponse http, Read&& read) {
  ApiResponse<T> response;
  try {
    if (auto json = answerJson(http)) response.data.emplace(read(*json));
  } catch (const HttpClientError&) {
    throw;
  } catch (const std::exception& e) {
    failDecoding(http, e);
  }
  response.http = std::move(http);
  return response;
}

ApiResponse<JsonValue> decodeJsonValue(HttpResponse http);
ApiResponse<std::int64_t> decodeInteger(HttpResponse http);
ApiResponse<QByteArray> decodeBytes(HttpResponse http);

}  // namespace veltrix::api::detail
