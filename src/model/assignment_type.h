#pragma once
// Whether a community assignment names a user or a team.
// Codes: undefined -1, then the members from 0 in this order.

#include "model/wire.h"

namespace veltrix {

#define VELTRIX_ASSIGNMENT_TYPE(M) M(user) M(team)
VELTRIX_WIRE_ENUM(AssignmentType, VELTRIX_ASSIGNMENT_TYPE)

}  // namespace veltrix
