#pragma once
// Internal to the model .cpp files: turns a record's member list into the
// runtime description that the engine in wire.cpp walks. See wire.h for how
// a record is declared.

#include "model/wire.h"

#include <string_view>
#include <unordered_map>

namespace veltrix::wire {

// One member of a record, with type-erased access to the value's data and to
// the builder's slots.
struct FieldDesc {
  const char* key;
  std::string_view keyView;  // set when the record is registered
  const char* name;
  Presence presence;
  const TypeDesc* type;
  // The member's storage in a value's data, or nullptr when absent.
  const void* (*get)(const void* data);
  // Scalars: engages the slot and returns its storage.
  void* (*scalarDest)(void* slots);
  // Scalars: the same in a value's data, for records read without builder slots.
  void* (*dataDest)(void* data);
  // Nested records: the slot's builder holds the given data from now on.
  void (*acceptRecord)(void* slots, std::shared_ptr<const void>&& data);
  // Lists: the slot's list builder takes the elements of a std::vector<E>.
  void (*acceptList)(void* slots, void* vec);
  // Moves or copies the slot into the data; false when absent. Nested
  // builders that fail throw.
  bool (*build)(void* slots, void* data, bool move);
  // Nested records only: builds the nested builder once more (it throws).
  void (*rebuildNested)(void* slots);
  // Copies the member of a value's data into the slot.
  void (*open)(const void* data, void* slots);
};

struct RecordDesc {
  std::string name;
  std::vector<FieldDesc> fields;
  void* (*newSlots)();  // with the type's defaults applied
  void (*deleteSlots)(void* slots);
  std::shared_ptr<void> (*newData)();
  // Applies the defaults to a value's data.
  void (*dataDefaults)(void* data);
  // The wire form is the bare value of the one member, not a key and value list.
  bool bare = false;
  // No nested records or lists: a reader fills the value's data directly.
  bool direct = false;
  std::unordered_map<std::string_view, int> index;

  // The member with this key, trying `hint` first; -1 when none.
  int find(std::string_view key, int hint) const {
    if (hint >= 0 && hint < int(fields.size()) && key == fields[std::size_t(hint)].keyView) return hint;
    auto it = index.find(key);
    return it == index.end() ? -1 : it->second;
  }
};

// Engine side of reading: builds with the slots' contents moved out.
std::shared_ptr<const void> buildRecordData(const RecordDesc& record, void* slots, bool move);

template <class M>
struct MemberOf;
template <class C, class V>
struct MemberOf<V C::*> {
  using Class = C;
};

template <class T, Presence P, auto DataMember, auto SlotMember>
FieldDesc field(const char* key, const char* name) {
  using D = typename MemberOf<decltype(DataMember)>::Class;
  using S = typename MemberOf<decltype(SlotMember)>::Class;
  FieldDesc f{};
  f.key = key;
  f.name = name;
  f.presence = P;
  f.type = &typeOf<T>();
  f.get = [](const void* data) -> const void* {
    const auto& v = static_cast<const D*>(data)->*DataMember;
    return v ? &*v : nullptr;
  };
  f.open = [](const void* data, void* slots) {
    const auto& v = static_cast<const D*>(data)->*DataMember;
    auto& s = static_cast<S*>(slots)->*SlotMember;
    if (v) {
      s.emplace(*v);
    } else {
      s.reset();
    }
  };
  if constexpr (WireRecord<T>) {
    f.acceptRecord = [](void* slots, std::shared_ptr<const void>&& data) {
      (static_cast<S*>(slots)->*SlotMember)
          .emplace(T(std::static_pointer_cast<const typename T::Data>(std::move(data))));
    };
    f.rebuildNested = [](void* slots) {
      auto& s = static_cast<S*>(slots)->*SlotMember;
      if (!s) {
        if (!mustExist(P)) return;
        s.emplace();
      }
      s->build();
    };
    f.build = [](void* slots, void* data, bool) {
      auto& s = static_cast<S*>(slots)->*SlotMember;
      if (!s) {
        if (!mustExist(P)) return false;
        s.emplace();
      }
      (static_cast<D*>(data)->*DataMember).emplace(s->build());
      return true;
    };
  } else if constexpr (IsList<T>::value) {
    using E = typename IsList<T>::Element;
    f.acceptList = [](void* slots, void* vec) {
      (static_cast<S*>(slots)->*SlotMember).emplace(std::move(*static_cast<std::vector<E>*>(vec)));
    };
    f.build = [](void* slots, void* data, bool move) {
      auto& s = static_cast<S*>(slots)->*SlotMember;
      auto& d = static_cast<D*>(data)->*DataMember;
      if (!s) {
        if (!mustExist(P)) return false;
        d.emplace();
        return true;
      }
      if (move) {
        d.emplace(std::move(s->items()));
      } else {
        d.emplace(s->build());
      }
      return true;
    };
  } else {
    f.scalarDest = [](void* slots) -> void* { return &(static_cast<S*>(slots)->*SlotMember).emplace(); };
    f.dataDest = [](void* data) -> void* { return &(static_cast<D*>(data)->*DataMember).emplace(); };
    f.build = [](void* slots, void* data, bool move) {
      auto& s = static_cast<S*>(slots)->*SlotMember;
      if (!s) return false;
      if (move) {
        (static_cast<D*>(data)->*DataMember).emplace(std::move(*s));
      } else {
        (static_cast<D*>(data)->*DataMember).emplace(*s);
      }
      return true;
    };
  }
  return f;
}

template <class S>
void applyDefault(std::optional<S>&, NoDefault) {}
template <class S>
void applyDefault(std::optional<S>& slot, EmptyListDefault) {
  slot.emplace();
}
template <class S, class V>
void applyDefault(std::optional<S>& slot, V&& value) {
  slot.emplace(std::forward<V>(value));
}

const TypeDesc& registerRecordType(std::string name, bool bare, std::vector<FieldDesc> fields, void* (*newSlots)(),
                                   void (*deleteSlots)(void*), std::shared_ptr<void> (*newData)(),
                                   void (*dataDefaults)(void*), void (*assign)(void*, std::shared_ptr<const void>&&),
                                   const void* (*data)(const void*));

template <class R, class S, void (*Defaults)(S&), void (*DataDefaults)(typename R::Data&), bool Bare>
const TypeDesc& recordType(const char* name, std::vector<FieldDesc> fields) {
  using D = typename R::Data;
  return registerRecordType(
      name, Bare, std::move(fields),
      []() -> void* {
        auto* s = new S();
        Defaults(*s);
        return s;
      },
      [](void* s) { delete static_cast<S*>(s); }, []() -> std::shared_ptr<void> { return std::make_shared<D>(); },
      [](void* d) { DataDefaults(*static_cast<D*>(d)); },
      [](void* value, std::shared_ptr<const void>&& data) {
        *static_cast<R*>(value) = R(std::static_pointer_cast<const D>(std::move(data)));
      },
      [](const void* value) -> const void* { return &static_cast<const R*>(value)->data(); });
}

template <class D>
const std::shared_ptr<const D>& emptyData() {
  static const std::shared_ptr<const D> empty = std::make_shared<const D>();
  return empty;
}

}  // namespace veltrix::wire

#define VELTRIX_WIRE_FIELD_(m, key, Type, presence, def)                                                               \
  ::veltrix::wire::field<Type, ::veltrix::wire::Presence::presence, &D_::m, &S_::m>(key, #m),
#define VELTRIX_WIRE_DEFAULT_(m, key, Type, presence, def) ::veltrix::wire::applyDefault(slots.m, def);

// Defines what VELTRIX_WIRE_RECORD declared; use inside namespace veltrix.
#define VELTRIX_WIRE_RECORD_IMPL(Name, FIELDS) VELTRIX_WIRE_RECORD_IMPL_(Name, FIELDS, false)
// The same for a record of one member that travels as that member's bare
// JSON value in both forms.
#define VELTRIX_WIRE_VALUE_RECORD_IMPL(Name, FIELDS) VELTRIX_WIRE_RECORD_IMPL_(Name, FIELDS, true)

#define VELTRIX_WIRE_RECORD_IMPL_(Name, FIELDS, bare)                                                                  \
  template <class Members>                                                                                             \
  static void Name##Defaults_(Members& slots) {                                                                        \
    (void)slots;                                                                                                       \
    FIELDS(VELTRIX_WIRE_DEFAULT_)                                                                                      \
  }                                                                                                                    \
  Name::Name() : d_(::veltrix::wire::emptyData<Name##Data>()) {}                                                       \
  const ::veltrix::wire::TypeDesc& Name::typeDesc() {                                                                  \
    using D_ = Name##Data;                                                                                             \
    using S_ = Name##Slots;                                                                                            \
    static const ::veltrix::wire::TypeDesc& type =                                                                     \
        ::veltrix::wire::recordType<Name, S_, &Name##Defaults_<S_>, &Name##Defaults_<D_>, bare>(                       \
            #Name, {FIELDS(VELTRIX_WIRE_FIELD_)});                                                                     \
    return type;                                                                                                       \
  }                                                                                                                    \
  const ::veltrix::wire::Serializer& Name::serializer() {                                                              \
    static const ::veltrix::wire::Serializer serializer = ::veltrix::wire::Serializer::of<Name>(#Name);                \
    return serializer;                                                                                                 \
  }                                                                                                                    \
  Name##Builder Name::toBuilder() const { return Name##Builder(*this); }                                               \
  Name Name::rebuild(const std::function<void(Name##Builder&)>& updates) const {                                       \
    return toBuilder().update(updates).build();                                                                        \
  }                                                                                                                    \
  Name##Builder::Name##Builder() { Name##Defaults_(s_); }                                                              \
  void Name##Builder::openHeld_() {                                                                                    \
    ::veltrix::wire::openRecord(Name::typeDesc(), &*held_, &s_);                                                       \
    held_.reset();                                                                                                     \
  }                                                                                                                    \
  Name Name##Builder::build() {                                                                                        \
    if (!held_) {                                                                                                      \
      held_.emplace(std::static_pointer_cast<const Name##Data>(::veltrix::wire::buildRecord(Name::typeDesc(), &s_)));  \
    }                                                                                                                  \
    return *held_;                                                                                                     \
  }
