#pragma once
// The number an enumeration member is stored as. SQL that writes a code as a
// literal is tied to its member by a static_assert on sqlCode beside the text,
// so reordering an enumeration cannot silently change what a query means.

#include <cstdint>
#include <type_traits>

namespace veltrix::db {

template <typename E>
requires std::is_enum_v<E>
constexpr std::int64_t sqlCode(E value) { return std::int64_t(value); }

}  // namespace veltrix::db
