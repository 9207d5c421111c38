#pragma once
// The membership of a user in a team, with the role in which the member serves.

#include "model/assignment_role.h"
#include "model/common_fields.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_TEAM_USER(F) \
  F(teamUserId,     "team_user_id",    std::int64_t,   Required, wire::none)   \
  F(teamId,         "team_id",         std::int64_t,   Required, wire::none)   \
  F(userId,         "user_id",         std::int64_t,   Required, wire::none)   \
  F(assignmentRole, "assignment_role", AssignmentRole, Required, wire::none)   \
  VELTRIX_WIRE_AUDIT_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(TeamUser, VELTRIX_TEAM_USER)

}  // namespace veltrix
