#pragma once
// The answer of adding a member to a team.

#include "model/common_fields.h"
#include "model/team_user.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_TEAM_USER_RESULT(F) \
  F(teamUser, "team_user", TeamUser, Optional, wire::none)   \
  VELTRIX_WIRE_OUTCOME_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(TeamUserResult, VELTRIX_TEAM_USER_RESULT)

}  // namespace veltrix
