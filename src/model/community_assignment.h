#pragma once
// A user or a team assigned to a community; `assignedEntityId` is the user's or the
// team's id as `assignmentType` says.

#include "model/assignment_role.h"
#include "model/assignment_type.h"
#include "model/common_fields.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_COMMUNITY_ASSIGNMENT(F) \
  F(communityAssignmentId, "community_assignment_id", std::int64_t,   Required, wire::none)   \
  F(assignmentRole,        "assignment_role",         AssignmentRole, Required, wire::none)   \
  F(assignmentType,        "assignment_type",         AssignmentType, Required, wire::none)   \
  F(communityId,           "community_id",            std::int64_t,   Required, wire::none)   \
  F(assignedEntityId,      "assigned_entity_id",      std::int64_t,   Required, wire::none)   \
  VELTRIX_WIRE_AUDIT_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(CommunityAssignment, VELTRIX_COMMUNITY_ASSIGNMENT)

}  // namespace veltrix
