#include "api/wire_codec.h"

#include <stdexcept>

namespace veltrix::api::detail {

QString queryTimestamp(const Timestamp& value) {
  // Through the registry, which refuses a time that is not UTC.
  const auto json = standardSerializers().toJson(value);
  return QString::fromStdString(json.get<std::string>());
}

MultipartField filePart(const Call& call, const QString& name, const QString& path) {
  try {
    return MultipartField::file(name, path);
  } catch (const std::exception& e) {
    throw HttpClientError(HttpErrorKind::Unknown, call.options(), QStringLiteral("Cannot read the file to upload"),
                          UnderlyingError{UnderlyingError::Type::Os, QString::fromUtf8(e.what()), {}});
  }
}

}  // namespace veltrix::api::detail
