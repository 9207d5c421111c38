#pragma once
// The answer of the assignment creation.

#include "model/common_fields.h"
#include "model/community_assignment.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_COMMUNITY_ASSIGNMENT_RESULT(F) \
  F(communityAssignment, "community_assignment", CommunityAssignment, Optional, wire::none)   \
  VELTRIX_WIRE_OUTCOME_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(CommunityAssignmentResult, VELTRIX_COMMUNITY_ASSIGNMENT_RESULT)

}  // namespace veltrix
