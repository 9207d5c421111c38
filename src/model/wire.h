#pragma once
// The record engine behind every wire model: immutable values with builders,
// equality, hash, text form, and the two JSON forms (list form: a flat array
// of alternating keys and values; object form: a JSON object). Models are
// declared, not hand-written:
//
//   // job_site_task_name.h (the #define's lines end in backslashes)
//   #include "model/wire.h"
//   namespace veltrix {
//   #define VELTRIX_JOB_SITE_TASK_NAME(F)
//     //member            key                      type          presence  default
//     F(jobSiteTaskNameId, "job_site_task_name_id", std::int64_t, Required, wire::none)
//     F(taskName,          "task_name",             QString,      Required, wire::none)
//   VELTRIX_WIRE_RECORD(JobSiteTaskName, VELTRIX_JOB_SITE_TASK_NAME)
//   }
//
//   // job_site_task_name.cpp
//   #include "model/job_site_task_name.h"
//   #include "model/wire_impl.h"
//   namespace veltrix {
//   VELTRIX_WIRE_RECORD_IMPL(JobSiteTaskName, VELTRIX_JOB_SITE_TASK_NAME)
//   }
//
// and one line `add<JobSiteTaskName>()` in serializers.cpp. Member order is
// the JSON key order and the text-form order. common_fields.h has the audit
// and outcome member groups; VELTRIX_WIRE_VALUE_RECORD_IMPL declares a record
// of one member that travels as that member's bare value (LocationInner).
//   types:     std::int64_t, bool, QString, wire::SecretText (a QString that
//              the text form hides), Timestamp, Date, a VELTRIX_WIRE_ENUM, a
//              record, wire::List<T>, wire::AnyOf<...> (alias it first: macro
//              arguments cannot hold commas)
//   presence:  Required, Optional, NotNullable ("optional, not nullable"),
//              NeverAbsent, AlwaysWritten
//   default:   wire::none, or a value every new builder starts with (false,
//              "", wire::emptyList)
// Value getters are named as the members; a Required or NeverAbsent member
// returns the value, the others a std::optional. A builder has `m()` (for a
// nested record or list: creates and returns its builder) and `m(value)`,
// which takes a value, std::nullopt, or for records and lists a builder.
//
// Enumerations: `undefined` = -1 comes first, the members follow from 0:
//   #define VELTRIX_NOTE_TYPE(M) M(text) M(placeholder)
//   VELTRIX_WIRE_ENUM(NoteType, VELTRIX_NOTE_TYPE)
// then `add<NoteType>()` in serializers.cpp.

#include "model/date.h"
#include "model/timestamp.h"
#include "model/wire_errors.h"

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <any>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace veltrix::wire {

enum class Presence : std::uint8_t { Required, Optional, NotNullable, NeverAbsent, AlwaysWritten };
enum class Form : std::uint8_t { List, Object };
enum class Kind : std::uint8_t { Int, Bool, Text, Timestamp, Date, Enum, Record, List, AnyOf, OneOf, Raw };

// Default column markers.
struct NoDefault {};
inline constexpr NoDefault none{};
struct EmptyListDefault {};
inline constexpr EmptyListDefault emptyList{};

// A text member that the text form prints as "<redacted>".
struct SecretText {};

struct TypeDesc;
struct RecordDesc;
struct FieldDesc;

template <class T>
class ListBuilder;

// An immutable list; copies share the elements.
template <class T>
class List {
 public:
  using value_type = T;
  using const_iterator = typename std::vector<T>::const_iterator;

  List() = default;
  List(std::initializer_list<T> items) : List(std::vector<T>(items)) {}
  explicit List(std::vector<T> items)
      : d_(items.empty() ? nullptr : std::make_shared<const std::vector<T>>(std::move(items))) {}

  std::size_t size() const { return d_ ? d_->size() : 0; }
  bool empty() const { return size() == 0; }
  const T& operator[](std::size_t i) const { return (*d_)[i]; }
  const T& at(std::size_t i) const { return items().at(i); }
  const_iterator begin() const { return items().begin(); }
  const_iterator end() const { return items().end(); }
  const std::vector<T>& items() const {
    static const std::vector<T> kEmpty;
    return d_ ? *d_ : kEmpty;
  }
  ListBuilder<T> toBuilder() const;

  friend bool operator==(const List& a, const List& b) { return a.d_ == b.d_ || a.items() == b.items(); }

 private:
  std::shared_ptr<const std::vector<T>> d_;
};

// The mutable companion of List. Made from a list it copies nothing until it
// is changed or read element by element.
template <class T>
class ListBuilder {
 public:
  using Value = List<T>;
  ListBuilder() = default;
  ListBuilder(std::initializer_list<T> items) : items_(items) {}
  ListBuilder(std::vector<T> items) : items_(std::move(items)) {}
  ListBuilder(const List<T>& held) : held_(held), holding_(true) {}

  ListBuilder& add(T item) {
    open().push_back(std::move(item));
    return *this;
  }
  template <class Range>
  ListBuilder& addAll(const Range& items) {
    auto& v = open();
    v.insert(v.end(), std::begin(items), std::end(items));
    return *this;
  }
  ListBuilder& clear() {
    holding_ = false;
    items_.clear();
    return *this;
  }
  ListBuilder& replace(const List<T>& list) {
    held_ = list;
    holding_ = true;
    items_.clear();
    return *this;
  }
  std::size_t size() const { return holding_ ? held_.size() : items_.size(); }
  bool empty() const { return size() == 0; }
  T& operator[](std::size_t i) { return open()[i]; }
  std::vector<T>& items() { return open(); }
  auto begin() { return open().begin(); }
  auto end() { return open().end(); }

  List<T> build() {
    if (!holding_) {
      held_ = List<T>(items_);
      holding_ = true;
      items_.clear();
    }
    return held_;
  }

 private:
  std::vector<T>& open() {
    if (holding_) {
      items_ = held_.items();
      held_ = List<T>();
      holding_ = false;
    }
    return items_;
  }

  std::vector<T> items_;
  List<T> held_;
  bool holding_ = false;
};

template <class T>
ListBuilder<T> List<T>::toBuilder() const {
  return ListBuilder<T>(*this);
}

// A value that may hold several of the listed kinds at once (any-of), or
// exactly one of them (one-of). Position i holds a value of the i-th kind.
template <bool Exclusive, class... Ts>
class Choice {
 public:
  template <std::size_t I>
  using Alternative = std::tuple_element_t<I, std::tuple<Ts...>>;

  Choice() = default;
  template <std::size_t I, class V>
  static Choice of(V&& value) {
    Choice c;
    std::get<I>(c.values_).emplace(std::forward<V>(value));
    return c;
  }
  template <std::size_t I>
  const std::optional<Alternative<I>>& get() const {
    return std::get<I>(values_);
  }
  template <std::size_t I>
  std::optional<Alternative<I>>& get() {
    return std::get<I>(values_);
  }
  friend bool operator==(const Choice& a, const Choice& b) { return a.values_ == b.values_; }

 private:
  std::tuple<std::optional<Ts>...> values_;
};
template <class... Ts>
using AnyOf = Choice<false, Ts...>;
template <class... Ts>
using OneOf = Choice<true, Ts...>;

// ---------------------------------------------------------------------------
// Runtime descriptions of types, used by the engine in wire.cpp.

struct EnumDesc {
  const char* name;
  const char* const* names;  // names[0] is "undefined" (code -1), then code 0, 1, ...
  int count;
};

// Operations on List<E> storage and on the std::vector<E> a reader fills.
struct ListOps {
  void* (*newVector)();
  void (*deleteVector)(void* vec);
  std::size_t (*size)(const void* list);
  const void* (*at)(const void* list, std::size_t i);
  void* (*appendDefault)(void* vec);
  void (*appendRecord)(void* vec, std::shared_ptr<const void>&& data);
  void (*appendList)(void* vec, void* innerVec);
  void (*assign)(void* list, void* vec);
};

// Operations on Choice storage.
struct ChoiceOps {
  int count;
  const TypeDesc* (*alternative)(int i);
  void* (*emplace)(void* choice, int i);
  void (*reset)(void* choice, int i);
  const void* (*get)(const void* choice, int i);
};

struct TypeDesc {
  Kind kind;
  std::string name;  // as error texts name it: "int", "String", "JobSite", "List<JobSite>"
  bool redacted = false;
  const EnumDesc* enumeration = nullptr;
  const RecordDesc* record = nullptr;
  const TypeDesc* element = nullptr;
  const ListOps* list = nullptr;
  const ChoiceOps* choice = nullptr;
  // Record storage: the value handle and its data.
  void (*assignRecord)(void* value, std::shared_ptr<const void>&& data) = nullptr;
  const void* (*recordData)(const void* value) = nullptr;
};

template <class T>
struct TypeOf;
template <class T>
const TypeDesc& typeOf() {
  return TypeOf<T>::get();
}

template <class T>
concept WireRecord = requires {
  typename T::Builder;
  typename T::Data;
};
template <class T>
concept WireEnum = std::is_enum_v<T> && requires(T v) {
  wireEnumDesc(v);
};

#define VELTRIX_WIRE_PLAIN_TYPE_(T)                                                                                    \
  template <>                                                                                                          \
  struct TypeOf<T> {                                                                                                   \
    static const TypeDesc& get();                                                                                      \
  };
VELTRIX_WIRE_PLAIN_TYPE_(std::int64_t)
VELTRIX_WIRE_PLAIN_TYPE_(bool)
VELTRIX_WIRE_PLAIN_TYPE_(QString)
VELTRIX_WIRE_PLAIN_TYPE_(SecretText)
VELTRIX_WIRE_PLAIN_TYPE_(Timestamp)
VELTRIX_WIRE_PLAIN_TYPE_(Date)
VELTRIX_WIRE_PLAIN_TYPE_(nlohmann::ordered_json)
#undef VELTRIX_WIRE_PLAIN_TYPE_

const TypeDesc& enumType(const EnumDesc& desc);
const TypeDesc& listType(const TypeDesc& element, const ListOps& ops);
const TypeDesc& choiceType(bool exclusive, const ChoiceOps& ops);

template <WireEnum E>
struct TypeOf<E> {
  static const TypeDesc& get() {
    static const TypeDesc& type = enumType(wireEnumDesc(E{}));
    return type;
  }
};
template <WireRecord R>
struct TypeOf<R> {
  static const TypeDesc& get() { return R::typeDesc(); }
};

// Storage of a member declared with type T, and its builder slot.
template <class T>
struct StorageOfT {
  using type = T;
};
template <>
struct StorageOfT<SecretText> {
  using type = QString;
};
template <class T>
using StorageOf = typename StorageOfT<T>::type;

template <class T>
struct SlotOfT {
  using type = StorageOf<T>;
};
template <WireRecord R>
struct SlotOfT<R> {
  using type = typename R::Builder;
};
template <class E>
struct SlotOfT<List<E>> {
  using type = ListBuilder<E>;
};
template <class T>
using SlotOf = typename SlotOfT<T>::type;

template <class T>
struct IsList : std::false_type {};
template <class E>
struct IsList<List<E>> : std::true_type {
  using Element = E;
};

template <class E>
const ListOps& listOps() {
  static const ListOps ops{
      []() -> void* { return new std::vector<E>(); },
      [](void* vec) { delete static_cast<std::vector<E>*>(vec); },
      [](const void* list) { return static_cast<const List<E>*>(list)->size(); },
      [](const void* list, std::size_t i) -> const void* { return &(*static_cast<const List<E>*>(list))[i]; },
      [](void* vec) -> void* { return &static_cast<std::vector<E>*>(vec)->emplace_back(); },
      [](void* vec, std::shared_ptr<const void>&& data) {
        if constexpr (WireRecord<E>) {
          static_cast<std::vector<E>*>(vec)->emplace_back(
              std::static_pointer_cast<const typename E::Data>(std::move(data)));
        }
      },
      [](void* vec, void* inner) {
        if constexpr (IsList<E>::value) {
          using Inner = typename IsList<E>::Element;
          static_cast<std::vector<E>*>(vec)->emplace_back(std::move(*static_cast<std::vector<Inner>*>(inner)));
        }
      },
      [](void* list, void* vec) {
        *static_cast<List<E>*>(list) = List<E>(std::move(*static_cast<std::vector<E>*>(vec)));
      },
  };
  return ops;
}

template <class E>
struct TypeOf<List<E>> {
  static const TypeDesc& get() {
    static const TypeDesc& type = listType(typeOf<E>(), listOps<E>());
    return type;
  }
};

template <class C, std::size_t I>
void* choiceEmplace(void* c) {
  return &static_cast<C*>(c)->template get<I>().emplace();
}
template <class C, std::size_t I>
void choiceReset(void* c) {
  static_cast<C*>(c)->template get<I>().reset();
}
template <class C, std::size_t I>
const void* choiceGet(const void* c) {
  const auto& v = static_cast<const C*>(c)->template get<I>();
  return v ? &*v : nullptr;
}

template <bool Exclusive, class... Ts>
struct TypeOf<Choice<Exclusive, Ts...>> {
  using C = Choice<Exclusive, Ts...>;
  template <std::size_t... I>
  static const ChoiceOps& ops(std::index_sequence<I...>) {
    static const TypeDesc& (*const alternatives[])() = {&typeOf<Ts>...};
    static void* (*const emplaceFns[])(void*) = {&choiceEmplace<C, I>...};
    static void (*const resetFns[])(void*) = {&choiceReset<C, I>...};
    static const void* (*const getFns[])(const void*) = {&choiceGet<C, I>...};
    static const ChoiceOps result{
        int(sizeof...(Ts)),
        [](int i) { return &alternatives[i](); },
        [](void* c, int i) { return emplaceFns[i](c); },
        [](void* c, int i) { resetFns[i](c); },
        [](const void* c, int i) { return getFns[i](c); },
    };
    return result;
  }
  static const TypeDesc& get() {
    static const TypeDesc& type = choiceType(Exclusive, ops(std::index_sequence_for<Ts...>{}));
    return type;
  }
};

// ---------------------------------------------------------------------------
// Engine entry points (wire.cpp).

// Builds a record's data from its builder slots; throws MissingFieldError or
// NestedFieldError. The slots keep their contents.
std::shared_ptr<const void> buildRecord(const TypeDesc& type, void* slots);
// Copies the members of a record value into builder slots.
void openRecord(const TypeDesc& type, const void* value, void* slots);

bool valueEquals(const TypeDesc& type, const void* a, const void* b);
std::uint32_t valueHash(const TypeDesc& type, const void* value);
QString valueText(const TypeDesc& type, const void* value);

std::string writeText(const TypeDesc& type, const void* value, Form form);
nlohmann::ordered_json writeJson(const TypeDesc& type, const void* value, Form form);
// `out` points to storage of the type. Throws DeserializationError (or
// FormatError for a bad timestamp text or JSON text that does not parse).
void readText(const TypeDesc& type, std::string_view text, void* out, Form form);
void readJson(const TypeDesc& type, const nlohmann::ordered_json& json, void* out, Form form);

// Reads one value of a type from JSON parse events as they come (the SAX
// calls of nlohmann::json), for a reader that takes a large text apart and
// hands its pieces to readers of their own. Each call throws what readText
// throws, wrapped the same way; after the event that closes the value, `out`
// holds it.
class EventReader {
 public:
  EventReader(const TypeDesc& type, void* out, Form form);
  ~EventReader();
  EventReader(const EventReader&) = delete;
  EventReader& operator=(const EventReader&) = delete;

  bool null();
  bool boolean(bool value);
  bool number_integer(std::int64_t value);
  bool number_unsigned(std::uint64_t value);
  bool number_float(double value, const std::string& text);
  bool string(std::string& value);
  bool start_object(std::size_t size = std::size_t(-1));
  bool end_object();
  bool start_array(std::size_t size = std::size_t(-1));
  bool end_array();
  bool key(std::string& key);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A serializer: the wire name and the C++ type it serves.
class Serializer {
 public:
  Serializer(std::string wireName, std::type_index type, const TypeDesc& desc, std::any (*makeValue)(),
             void* (*valueIn)(std::any&), const void* (*valueInConst)(const std::any&));

  template <class T>
  static Serializer of(std::string wireName) {
    return Serializer(
        std::move(wireName), typeid(T), typeOf<T>(), []() { return std::any(T{}); },
        [](std::any& a) -> void* { return std::any_cast<T>(&a); },
        [](const std::any& a) -> const void* { return std::any_cast<T>(&a); });
  }

  const std::string& wireName() const { return wireName_; }
  std::type_index type() const { return type_; }
  const TypeDesc& typeDesc() const { return *desc_; }
  // A default value of the type, wrapped.
  std::any makeValue() const { return makeValue_(); }
  // The served value inside `value`, or nullptr when it holds another type.
  void* valueIn(std::any& value) const { return valueIn_(value); }
  const void* valueIn(const std::any& value) const { return valueInConst_(value); }

 private:
  std::string wireName_;
  std::type_index type_;
  const TypeDesc* desc_;
  std::any (*makeValue_)();
  void* (*valueIn_)(std::any&);
  const void* (*valueInConst_)(const std::any&);
};

// ---------------------------------------------------------------------------
// Enumerations.

template <WireEnum E>
constexpr int enumCode(E value) {
  return static_cast<int>(value);
}
template <WireEnum E>
const char* enumName(E value) {
  const EnumDesc& d = wireEnumDesc(value);
  const int index = static_cast<int>(value) + 1;
  return index >= 0 && index < d.count ? d.names[index] : "";
}
template <WireEnum E>
std::optional<E> enumTryFromCode(std::int64_t code) {
  const EnumDesc& d = wireEnumDesc(E{});
  if (code < -1 || code >= d.count - 1) return std::nullopt;
  return static_cast<E>(code);
}
// Throws InvalidArgumentError with an empty message for an unknown code.
template <WireEnum E>
E enumFromCode(std::int64_t code) {
  if (auto v = enumTryFromCode<E>(code)) return *v;
  throw InvalidArgumentError("");
}
// The member with exactly this name; throws InvalidArgumentError whose
// message is the name.
template <WireEnum E>
E enumValueOf(std::string_view name) {
  const EnumDesc& d = wireEnumDesc(E{});
  for (int i = 0; i < d.count; ++i) {
    if (name == d.names[i]) return static_cast<E>(i - 1);
  }
  throw InvalidArgumentError(std::string(name), std::string(name));
}
template <WireEnum E>
E enumValueOf(const QString& name) {
  return enumValueOf<E>(std::string_view(name.toStdString()));
}
template <WireEnum E>
E enumValueOf(const char* name) {
  return enumValueOf<E>(std::string_view(name));
}
// All members in declaration order, `undefined` first.
template <WireEnum E>
const std::vector<E>& enumValues() {
  static const std::vector<E> values = [] {
    std::vector<E> v;
    const EnumDesc& d = wireEnumDesc(E{});
    for (int i = 0; i < d.count; ++i) v.push_back(static_cast<E>(i - 1));
    return v;
  }();
  return values;
}
template <WireEnum E>
const Serializer& enumSerializer() {
  static const Serializer s = Serializer::of<E>(wireEnumDesc(E{}).name);
  return s;
}

// ---------------------------------------------------------------------------
// Helpers for the generated classes.

inline bool mustExist(Presence p) { return p == Presence::Required || p == Presence::NeverAbsent; }

template <class T, Presence P>
using GetterType = std::conditional_t<P == Presence::Required || P == Presence::NeverAbsent, StorageOf<T>,
                                      std::optional<StorageOf<T>>>;

template <Presence P, class S>
const auto& member(const std::optional<S>& value) {
  if constexpr (P == Presence::Required || P == Presence::NeverAbsent) {
    static const S kAbsent{};
    return value ? *value : kAbsent;
  } else {
    return value;
  }
}

// Nested records and lists sit in a builder as builders of their own.
template <class S>
concept BuilderSlot = requires {
  typename S::Value;
};

template <class S>
decltype(auto) slotAccess(std::optional<S>& slot) {
  if constexpr (BuilderSlot<S>) {
    if (!slot) slot.emplace();
    return (*slot);
  } else {
    return static_cast<const std::optional<S>&>(slot);
  }
}

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// What a builder setter takes: std::nullopt, a value the slot can be made
// from, or a std::optional of one (unwrapped first: a bool slot must not take
// an optional's has-value).
template <class S, class V>
concept SlotAssignable = std::is_same_v<std::remove_cvref_t<V>, std::nullopt_t> ||
                         (IsOptional<std::remove_cvref_t<V>>::value&&
                              std::is_constructible_v<S, typename std::remove_cvref_t<V>::value_type>) ||
                         (!IsOptional<std::remove_cvref_t<V>>::value && std::is_constructible_v<S, V>);

template <class S, class V>
void assignSlot(std::optional<S>& slot, V&& value) {
  using Plain = std::remove_cvref_t<V>;
  if constexpr (std::is_same_v<Plain, std::nullopt_t>) {
    slot.reset();
  } else if constexpr (IsOptional<Plain>::value) {
    if (value) {
      slot.emplace(*std::forward<V>(value));
    } else {
      slot.reset();
    }
  } else {
    slot.emplace(std::forward<V>(value));
  }
}

}  // namespace veltrix::wire

// ---------------------------------------------------------------------------
// Declaration macros.

#define VELTRIX_WIRE_DATA_MEMBER_(m, key, Type, presence, def) std::optional<::veltrix::wire::StorageOf<Type>> m;
#define VELTRIX_WIRE_SLOT_MEMBER_(m, key, Type, presence, def) std::optional<::veltrix::wire::SlotOf<Type>> m;
#define VELTRIX_WIRE_GETTER_(m, key, Type, presence, def)                                                              \
  const ::veltrix::wire::GetterType<Type, ::veltrix::wire::Presence::presence>& m() const {                            \
    return ::veltrix::wire::member<::veltrix::wire::Presence::presence>(d_->m);                                        \
  }
#define VELTRIX_WIRE_BUILDER_ACCESS_(m, key, Type, presence, def)                                                      \
  decltype(auto) m() {                                                                                                 \
    open_();                                                                                                           \
    return ::veltrix::wire::slotAccess(s_.m);                                                                          \
  }                                                                                                                    \
  template <class V>                                                                                                   \
  requires ::veltrix::wire::SlotAssignable<::veltrix::wire::SlotOf<Type>, V>                                           \
  auto& m(V&& value) {                                                                                                 \
    open_();                                                                                                           \
    ::veltrix::wire::assignSlot(s_.m, std::forward<V>(value));                                                         \
    return *this;                                                                                                      \
  }

// Declares the value type `Name`, its builder `NameBuilder` and their data.
#define VELTRIX_WIRE_RECORD(Name, FIELDS)                                                                              \
  struct Name##Data {                                                                                                  \
    Name##Data() {} /* no zero-filling before the members' own initialisation */                                       \
    FIELDS(VELTRIX_WIRE_DATA_MEMBER_)                                                                                  \
  };                                                                                                                   \
  struct Name##Slots {                                                                                                 \
    Name##Slots() {}                                                                                                   \
    FIELDS(VELTRIX_WIRE_SLOT_MEMBER_)                                                                                  \
  };                                                                                                                   \
  class Name##Builder;                                                                                                 \
  class Name {                                                                                                         \
   public:                                                                                                             \
    using Builder = Name##Builder;                                                                                     \
    using Data = Name##Data;                                                                                           \
    static constexpr const char* wireName = #Name;                                                                     \
    /* An empty handle, only for containers; build values through the builder. */                                      \
    Name();                                                                                                            \
    explicit Name(std::shared_ptr<const Data> data) : d_(std::move(data)) {}                                           \
    FIELDS(VELTRIX_WIRE_GETTER_)                                                                                       \
    Name##Builder toBuilder() const;                                                                                   \
    Name rebuild(const std::function<void(Name##Builder&)>& updates) const;                                            \
    bool operator==(const Name& other) const {                                                                         \
      return d_ == other.d_ || ::veltrix::wire::valueEquals(typeDesc(), this, &other);                                 \
    }                                                                                                                  \
    std::uint32_t hashCode() const { return ::veltrix::wire::valueHash(typeDesc(), this); }                            \
    QString toString() const { return ::veltrix::wire::valueText(typeDesc(), this); }                                  \
    const Data& data() const { return *d_; }                                                                           \
    const std::shared_ptr<const Data>& sharedData() const { return d_; }                                               \
    static const ::veltrix::wire::TypeDesc& typeDesc();                                                                \
    static const ::veltrix::wire::Serializer& serializer();                                                            \
    friend std::size_t qHash(const Name& value, std::size_t seed = 0) { return value.hashCode() ^ seed; }              \
                                                                                                                       \
   private:                                                                                                            \
    std::shared_ptr<const Data> d_;                                                                                    \
  };                                                                                                                   \
  class Name##Builder {                                                                                                \
   public:                                                                                                             \
    using Value = Name;                                                                                                \
    /* Starts from the type's defaults. */                                                                             \
    Name##Builder();                                                                                                   \
    /* Holds `value`; nothing is copied until a member is touched. */                                                  \
    explicit Name##Builder(const Name& value) : held_(value) {}                                                        \
    FIELDS(VELTRIX_WIRE_BUILDER_ACCESS_)                                                                               \
    Name##Builder& replace(const Name& value) {                                                                        \
      held_ = value;                                                                                                   \
      return *this;                                                                                                    \
    }                                                                                                                  \
    Name##Builder& update(const std::function<void(Name##Builder&)>& updates) {                                        \
      if (updates) updates(*this);                                                                                     \
      return *this;                                                                                                    \
    }                                                                                                                  \
    /* Throws wire::MissingFieldError or wire::NestedFieldError. */                                                    \
    Name build();                                                                                                      \
                                                                                                                       \
   private:                                                                                                            \
    void open_() {                                                                                                     \
      if (held_) openHeld_();                                                                                          \
    }                                                                                                                  \
    void openHeld_();                                                                                                  \
    std::optional<Name> held_;                                                                                         \
    Name##Slots s_;                                                                                                    \
  };

#define VELTRIX_WIRE_ENUM_MEMBER_(m) m,
#define VELTRIX_WIRE_ENUM_NAME_(m) #m,
// Declares `enum class Name` with `undefined` = -1 and the members from 0.
#define VELTRIX_WIRE_ENUM(Name, MEMBERS)                                                                               \
  enum class Name : int { undefined = -1, MEMBERS(VELTRIX_WIRE_ENUM_MEMBER_) };                                        \
  inline const ::veltrix::wire::EnumDesc& wireEnumDesc(Name) {                                                         \
    static constexpr const char* kNames[] = {"undefined", MEMBERS(VELTRIX_WIRE_ENUM_NAME_)};                           \
    static constexpr ::veltrix::wire::EnumDesc kDesc{#Name, kNames, int(std::size(kNames))};                           \
    return kDesc;                                                                                                      \
  }                                                                                                                    \
  inline QString toString(Name value) { return QString::fromLatin1(::veltrix::wire::enumName(value)); }
