#pragma once
// One element of a validation error's location: a text or an integer. It
// travels as that bare JSON value, not as a record.

#include "model/wire.h"

namespace veltrix {

using LocationAnyOf = wire::AnyOf<QString, std::int64_t>;
// clang-format off
#define VELTRIX_LOCATION_INNER(F) \
  F(anyOf, "any_of", LocationAnyOf, Required, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(LocationInner, VELTRIX_LOCATION_INNER)

}  // namespace veltrix
