#pragma once
// The kind of a user account.
// Codes: undefined -1, then the members from 0 in this order.

#include "model/wire.h"

namespace veltrix {

#define VELTRIX_USER_TYPE(M) M(system) M(internal) M(external) M(subcontractor)
VELTRIX_WIRE_ENUM(UserType, VELTRIX_USER_TYPE)

}  // namespace veltrix
