#pragma once
// The users that may join a team.

#include "model/common_fields.h"
#include "model/user.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_TEAM_USER_SEARCH_RESULTS(F) \
  F(users, "users", wire::List<User>, NotNullable, wire::emptyList)   \
  VELTRIX_WIRE_OUTCOME_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(TeamUserSearchResults, VELTRIX_TEAM_USER_SEARCH_RESULTS)

}  // namespace veltrix
