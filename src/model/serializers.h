#pragma once
// The two serializer registries. `serializers()` reads and writes the list
// form (a record is a flat array of alternating keys and values), which the
// outbox, the settings store and the database columns keep;
// `standardSerializers()` the object form that the REST API speaks. Both know
// the same types and are built once, on first use.
//
//   std::string text = serializers().toText(update);            // list form
//   auto update = serializers().fromText<JobSiteUpdate>(text);
//   auto result = standardSerializers().fromText<JobSiteResult>(body);
//   // By wire name, as the outbox files its payloads:
//   std::any payload = serializers().fromText("JobSiteUpdate", text);
//
// Reading throws wire::DeserializationError (wire::FormatError for a bad
// timestamp or JSON text); writing throws wire::InvalidArgumentError for a
// timestamp that is not in UTC; a type or wire name the registry does not
// know throws wire::StateError.

#include "model/wire.h"

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

namespace veltrix {

class SerializerRegistry {
 public:
  struct Table;
  SerializerRegistry(wire::Form form, std::shared_ptr<const Table> table);

  wire::Form form() const { return form_; }

  // None when nothing is registered under the name or type.
  const wire::Serializer* find(std::string_view wireName) const;
  const wire::Serializer* find(std::type_index type) const;
  template <class T>
  const wire::Serializer* find() const {
    return find(std::type_index(typeid(T)));
  }

  template <class T>
  std::string toText(const T& value) const {
    return writeText(wire::typeOf<T>(), &value);
  }
  template <class T, class Json = nlohmann::ordered_json>
  Json toJson(const T& value) const {
    return writeJson(wire::typeOf<T>(), &value);
  }
  template <class T>
  T fromText(std::string_view text) const {
    T out{};
    readText(wire::typeOf<T>(), text, &out);
    return out;
  }
  template <class T>
  T fromJson(const nlohmann::ordered_json& json) const {
    T out{};
    readJson(wire::typeOf<T>(), json, &out);
    return out;
  }
  // JSON null reads as none.
  template <class T>
  std::optional<T> fromTextNullable(std::string_view text) const {
    if (isNullText(text)) return std::nullopt;
    return fromText<T>(text);
  }
  template <class T>
  std::optional<T> fromJsonNullable(const nlohmann::ordered_json& json) const {
    if (isNull(json)) return std::nullopt;
    return fromJson<T>(json);
  }

  // Through the serializer of a wire name; `value` holds that serializer's
  // type. An unknown name, or a value of another type, is a StateError.
  std::string toText(std::string_view wireName, const std::any& value) const;
  nlohmann::ordered_json toJson(std::string_view wireName, const std::any& value) const;
  std::any fromText(std::string_view wireName, std::string_view text) const;
  std::any fromJson(std::string_view wireName, const nlohmann::ordered_json& json) const;
  // The same through a serializer found before.
  std::string toText(const wire::Serializer& serializer, const std::any& value) const;
  nlohmann::ordered_json toJson(const wire::Serializer& serializer, const std::any& value) const;
  std::any fromText(const wire::Serializer& serializer, std::string_view text) const;
  std::any fromJson(const wire::Serializer& serializer, const nlohmann::ordered_json& json) const;

  // The untyped core of the calls above.
  std::string writeText(const wire::TypeDesc& type, const void* value) const;
  nlohmann::ordered_json writeJson(const wire::TypeDesc& type, const void* value) const;
  void readText(const wire::TypeDesc& type, std::string_view text, void* out) const;
  void readJson(const wire::TypeDesc& type, const nlohmann::ordered_json& json, void* out) const;

 private:
  const wire::Serializer& byName(std::string_view wireName) const;
  void checkKnown(const wire::TypeDesc& type) const;
  static bool isNullText(std::string_view text);
  static bool isNull(const nlohmann::ordered_json& json);

  wire::Form form_;
  std::shared_ptr<const Table> table_;
};

// List form: the outbox, the settings store, database columns.
const SerializerRegistry& serializers();
// Object form: the REST API.
const SerializerRegistry& standardSerializers();

}  // namespace veltrix
