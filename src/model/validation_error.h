#pragma once
// One failed check of a request: where, what, and of which kind.

#include "model/location_inner.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_VALIDATION_ERROR(F) \
  F(loc,  "loc",  wire::List<LocationInner>, NeverAbsent, wire::none)   \
  F(msg,  "msg",  QString,                   Required,    wire::none)   \
  F(type, "type", QString,                   Required,    wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(ValidationError, VELTRIX_VALIDATION_ERROR)

}  // namespace veltrix
