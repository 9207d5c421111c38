#pragma once
// The answer of endpoints that report nothing but an outcome.

#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_SUCCESS_RESPONSE(F) \
  F(success, "success", bool,    Required,    wire::none)   \
  F(message, "message", QString, NotNullable, "")
// clang-format on
VELTRIX_WIRE_RECORD(SuccessResponse, VELTRIX_SUCCESS_RESPONSE)

}  // namespace veltrix
