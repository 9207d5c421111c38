#pragma once
// The answer of the user endpoints.

#include "model/common_fields.h"
#include "model/user.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_USER_RESULT(F) \
  F(user, "user", User, Optional, wire::none)   \
  VELTRIX_WIRE_OUTCOME_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(UserResult, VELTRIX_USER_RESULT)

}  // namespace veltrix
