#pragma once
// The shape shared by every endpoint method: compose the request, send it
// through the client, decode the answer by its declared type. Only the
// endpoint sources include this (it brings in the JSON library).

#include "api/api_response.h"
#include "api/http_client.h"
#include "api/http_client_error.h"
#include "model/timestamp.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace veltrix::api::detail {

// One value as a single path segment: every reserved character escaped, so an
// id can never add a segment or a query.
QString pathSegment(const QString& value);

// Builds the options of one call. A part that cannot be written (a body or
// query value the registry refuses, an unreadable file) is kept as the call's
// error and raised by send(), so the call fails as a task, unsent.
class Call {
 public:
  Call(QByteArray method, QString path);

  template <typename V>
  Call& query(const QString& key, const V& value) {
    guard([&] { options_.query.append({key, queryValue(value)}); });
    return *this;
  }
  template <typename V>
  Call& query(const QString& key, const std::optional<V>& value) {
    if (value) query(key, *value);
    return *this;
  }
  // A JSON body made by `write`; a failure is of the unknown kind.
  template <typename Write>
  Call& json(Write&& write) {
    guard([&] {
      try {
        options_.body.bytes = QByteArray::fromStdString(nlohmann::ordered_json(write()).dump());
      } catch (const std::exception& e) {
        throw HttpClientError(HttpErrorKind::Unknown, options_, QStringLiteral("Cannot write the request body"),
                              UnderlyingError{UnderlyingError::Type::Other, QString::fromUtf8(e.what()), {}});
      }
      options_.body.kind = RequestBody::Kind::Json;
      options_.contentType = "application/json";
    });
    return *this;
  }
  Call& form(const QueryList& fields);
  // Multipart fields in order: text fields, and file parts read from disk.
  Call& textField(const QString& name, const QString& value);
  Call& fileField(const QString& name, const QString& path);
  Call& bytes();
  // The largest answer this call takes, when not the limit of its kind.
  Call& answerLimit(qint64 bytes);
  // Never sent again by the client: its caller retries on its own.
  Call& sendOnce();
  Call& cancelWith(std::shared_ptr<CancelToken> token);
  Call& headers(const Headers& extra);

  const RequestOptions& options() const { return options_; }
  // The options to send; raises the first error met while building.
  RequestOptions take();

 private:
  template <typename Step>
  void guard(Step&& step) {
    if (error_) return;
    try {
      step();
    } catch (...) {
      error_ = std::current_exception();
    }
  }
  static QString queryValue(const QString& value) { return value; }
  static QString queryValue(std::int64_t value) { return QString::number(value); }
  static QString queryValue(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
  static QString queryValue(const Timestamp& value);
  template <typename E>
  requires std::is_enum_v<E>
  static QString queryValue(E value) { return QString::number(static_cast<std::int64_t>(value)); }

  RequestOptions options_;
  std::exception_ptr error_;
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
