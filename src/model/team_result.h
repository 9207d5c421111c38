#pragma once
// The answer of the team creation and rename.

#include "model/common_fields.h"
#include "model/team.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_TEAM_RESULT(F) \
  F(team, "team", Team, Optional, wire::none)   \
  VELTRIX_WIRE_OUTCOME_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(TeamResult, VELTRIX_TEAM_RESULT)

}  // namespace veltrix
