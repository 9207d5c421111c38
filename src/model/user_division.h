#pragma once
// The link of a user to a division.

#include "model/common_fields.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_USER_DIVISION(F) \
  F(userDivisionId, "user_division_id", std::int64_t, Required, wire::none)   \
  F(userId,         "user_id",          std::int64_t, Required, wire::none)   \
  F(divisionId,     "division_id",      std::int64_t, Required, wire::none)   \
  VELTRIX_WIRE_AUDIT_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(UserDivision, VELTRIX_USER_DIVISION)

}  // namespace veltrix
