#pragma once
// One user or team that the assignment search found.

#include "model/assignment_type.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_ASSIGNMENT_SEARCH_RESULT(F) \
  F(assignedEntityId, "assigned_entity_id", std::int64_t,   Required, wire::none)   \
  F(assignmentType,   "assignment_type",    AssignmentType, Required, wire::none)   \
  F(name,             "name",               QString,        Required, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(AssignmentSearchResult, VELTRIX_ASSIGNMENT_SEARCH_RESULT)

}  // namespace veltrix
