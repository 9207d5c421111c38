#pragma once
// Helpers for the model tests: round trips through both forms, key lists,
// and the text of a failure.

#include "model/serializers.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace veltrix::test {

using Json = nlohmann::ordered_json;

inline Timestamp at(const char* text) { return Timestamp::parse(text); }

inline std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

// The list form of a JSON value in the object form: every object becomes its
// key and value pairs in order.
inline Json flatten(const Json& j) {
  if (j.is_object()) {
    Json flat = Json::array();
    for (auto it = j.begin(); it != j.end(); ++it) {
      flat.push_back(it.key());
      flat.push_back(flatten(it.value()));
    }
    return flat;
  }
  if (j.is_array()) {
    Json flat = Json::array();
    for (const Json& item : j) flat.push_back(flatten(item));
    return flat;
  }
  return j;
}

// Both forms, back and forth: the value survives and the forms agree.
template <class T>
void expectRoundTrip(const T& value) {
  const std::string list = serializers().toText(value);
  const std::string object = standardSerializers().toText(value);
  EXPECT_EQ(serializers().fromText<T>(list), value);
  EXPECT_EQ(standardSerializers().fromText<T>(object), value);
  EXPECT_EQ(serializers().fromText<T>(list).hashCode(), value.hashCode());
  EXPECT_EQ(flatten(Json::parse(object)), Json::parse(list));
}

// The object form of a value, as a JSON tree.
template <class T>
Json objectOf(const T& value) {
  return standardSerializers().toJson(value);
}

// The text of the error that reading `text` as T raises.
template <class T>
std::string readError(const SerializerRegistry& registry, std::string_view text) {
  try {
    registry.fromText<T>(text);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

template <class Builder>
std::string buildError(Builder builder) {
  try {
    builder.build();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

inline std::string missing(const char* type, const char* member) {
  return std::string("Tried to construct class \"") + type + "\" with null for non-nullable field \"" + member + "\".";
}

}  // namespace veltrix::test
