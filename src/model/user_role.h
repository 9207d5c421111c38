#pragma once
// A role of a user; the session tests the administrator roles.
// Codes: undefined -1, then the members from 0 in this order.

#include "model/wire.h"

namespace veltrix {

#define VELTRIX_USER_ROLE(M) M(unknown) M(globalAdmin) M(divisionAdmin) M(field) M(office)
VELTRIX_WIRE_ENUM(UserRole, VELTRIX_USER_ROLE)

}  // namespace veltrix
