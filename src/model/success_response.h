#pragma once
// The answer of endpoints that report nothing but an outcome.

#include "model/common_fields.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_SUCCESS_RESPONSE(F) \
  VELTRIX_WIRE_OUTCOME_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(SuccessResponse, VELTRIX_SUCCESS_RESPONSE)

}  // namespace veltrix
