#pragma once
// What deleting a team would touch. Not an envelope.

#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_TEAM_STATS(F) \
  F(teamId,                   "team_id",                    std::int64_t, Required, wire::none)   \
  F(userCount,                "user_count",                 std::int64_t, Required, wire::none)   \
  F(communityAssignmentCount, "community_assignment_count", std::int64_t, Required, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(TeamStats, VELTRIX_TEAM_STATS)

}  // namespace veltrix
