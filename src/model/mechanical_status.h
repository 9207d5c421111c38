#pragma once
// The status of a lot's mechanical work.
// Codes: undefined -1, then the members from 0 in this order.

#include "model/wire.h"

namespace veltrix {

#define VELTRIX_MECHANICAL_STATUS(M) M(none) M(complete) M(plumbing) M(electrical) M(hvac) M(inspections)
VELTRIX_WIRE_ENUM(MechanicalStatus, VELTRIX_MECHANICAL_STATUS)

}  // namespace veltrix
