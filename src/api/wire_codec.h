#pragma once
// Answers decoded by their declared type, and the one routine every endpoint
// method ends with. For the endpoint sources only.

#include "api/endpoint_support.h"
#include "model/serializers.h"
#include "model/wire.h"

#include <nlohmann/json.hpp>

#include <type_traits>

namespace veltrix::api::detail {

// A request body in the object form of the wire JSON.
template <typename T>
nlohmann::ordered_json writeObject(const T& value) {
  return standardSerializers().toJson(value);
}

// A JSON array of plain values (sync keys, attachment ids).
template <typename List>
nlohmann::ordered_json writeArray(const List& values) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const auto& value : values) {
    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QString>) array.push_back(value.toStdString());
    else array.push_back(value);
  }
  return array;
}

template <typename T>
ApiResponse<T> decodeAnswer(HttpResponse http) {
  if constexpr (std::is_same_v<T, JsonValue>) return decodeJsonValue(std::move(http));
  else if constexpr (std::is_same_v<T, QByteArray>) return decodeBytes(std::move(http));
  else if constexpr (std::is_same_v<T, std::int64_t>) return decodeInteger(std::move(http));
  else
    return decodeWith<T>(std::move(http),
                         [](const nlohmann::ordered_json& json) { return standardSerializers().fromJson<T>(json); });
}

// Sends the call through the client and decodes the answer as T.
template <typename T>
QCoro::Task<ApiResponse<T>> send(HttpClient& client, Call call) {
  auto sending = client.fetch(call.take());
  co_return decodeAnswer<T>(co_await std::move(sending));
}

}  // namespace veltrix::api::detail
