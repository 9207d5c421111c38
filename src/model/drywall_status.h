#pragma once
// The status of a lot's drywall.
// Codes: undefined -1, then the members from 0 in this order.

#include "model/wire.h"

namespace veltrix {

#define VELTRIX_DRYWALL_STATUS(M) M(none) M(complete) M(delivered) M(hung) M(taped) M(painting)
VELTRIX_WIRE_ENUM(DrywallStatus, VELTRIX_DRYWALL_STATUS)

}  // namespace veltrix
