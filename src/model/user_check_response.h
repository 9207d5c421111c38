#pragma once
// Whether a user name signs in through the directory's multi-factor sign-in.

#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_USER_CHECK_RESPONSE(F) \
  F(needsMfa, "needs_mfa", bool, Required, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(UserCheckResponse, VELTRIX_USER_CHECK_RESPONSE)

}  // namespace veltrix
