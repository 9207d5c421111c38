#pragma once
// The answer of one endpoint call: the decoded body and what the HTTP client saw.

#include "api/http_types.h"

#include <QByteArray>

#include <optional>

namespace veltrix::api {

template <typename T>
struct ApiResponse {
  // The decoded body; absent when the answer had no body.
  std::optional<T> data;
  HttpResponse http;

  int statusCode() const { return http.statusCode; }
  const QString& statusMessage() const { return http.statusMessage; }
  const Headers& headers() const { return http.headers; }
  std::optional<QByteArray> header(const QByteArray& name) const { return http.headers.value(name); }
  const RequestOptions& requestOptions() const { return http.request; }
  QVariantMap& extra() const { return *http.request.extra; }
  bool isRedirect() const { return http.isRedirect(); }
};

// Any JSON answer, kept as its text (the callers of such endpoints read only
// the status).
struct JsonValue {
  QByteArray text;
};

// The file name of a download: the first x-veltrix-filename value, reduced to
// its last path segment so it can never name another folder; the fallback
// when the header is missing.
template <typename T>
QString downloadFileName(const ApiResponse<T>& response, const QString& fallback);
QString downloadFileName(const Headers& headers, const QString& fallback);

template <typename T>
QString downloadFileName(const ApiResponse<T>& response, const QString& fallback) {
  return downloadFileName(response.http.headers, fallback);
}

}  // namespace veltrix::api
