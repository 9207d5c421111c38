#pragma once
// The role of a user or team member in a community.
// Codes: undefined -1, then the members from 0 in this order.

#include "model/wire.h"

namespace veltrix {

#define VELTRIX_ASSIGNMENT_ROLE(M) M(none) M(field) M(preinspection) M(sales)
VELTRIX_WIRE_ENUM(AssignmentRole, VELTRIX_ASSIGNMENT_ROLE)

}  // namespace veltrix
