#pragma once
// The answer of the division creation and update.

#include "model/common_fields.h"
#include "model/division.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_DIVISION_RESULT(F) \
  F(division, "division", Division, Optional, wire::none)   \
  VELTRIX_WIRE_OUTCOME_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(DivisionResult, VELTRIX_DIVISION_RESULT)

}  // namespace veltrix
