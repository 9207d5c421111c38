#pragma once
// A division as offered for one user: the members of Division, then the user's link
// (present exactly when the user holds the division) and whether the asking
// administrator may change it.

#include "model/division.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_USER_CONFIG_DIVISION(F) \
  VELTRIX_DIVISION(F)                                                                       \
  F(userDivisionId,        "user_division_id",        std::int64_t, Optional, wire::none)   \
  F(queryingUserRemovable, "querying_user_removable", bool,         Required, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(UserConfigDivision, VELTRIX_USER_CONFIG_DIVISION)

}  // namespace veltrix
