#pragma once
// Wire models in and out of the object form of the wire JSON, for the
// endpoint sources only.

#include "api/endpoint_support.h"
#include "model/serializers.h"
#include "model/wire.h"

#include <nlohmann/json.hpp>

namespace veltrix::api::detail {

// A request body in the object form.
template <typename T>
nlohmann::ordered_json writeObject(const T& value) {
  return standardSerializers().toJson(value);
}

// A JSON array of plain values (sync keys, attachment ids).
template <typename List>
nlohmann::ordered_json writeArray(const List& values) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const auto& value : values) {
    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QString>)
      array.push_back(value.toStdString());
    else
      array.push_back(value);
  }
  return array;
}

template <typename T>
T readObject(const nlohmann::ordered_json& json) {
  return standardSerializers().fromJson<T>(json);
}

// Decodes an answer as the declared model or list of models.
template <typename T>
ApiResponse<T> decodeObject(HttpResponse http) {
  return decodeWith<T>(std::move(http), [](const nlohmann::ordered_json& json) { return readObject<T>(json); });
}

// A date and time as its ISO-8601 text; refused unless in UTC.
QString queryTimestamp(const Timestamp& value);

// An enumeration member as its integer wire code.
template <typename E>
QString queryEnum(E value) {
  return QString::number(wire::enumCode(value));
}

// A file part; a file that cannot be read fails the call unsent.
MultipartField filePart(const Call& call, const QString& name, const QString& path);

}  // namespace veltrix::api::detail
