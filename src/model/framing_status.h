#pragma once
// The status of a lot's framing.
// Codes: undefined -1, then the members from 0 in this order.

#include "model/wire.h"

namespace veltrix {

#define VELTRIX_FRAMING_STATUS(M) M(none) M(complete) M(firstFloor) M(secondFloor) M(roof)
VELTRIX_WIRE_ENUM(FramingStatus, VELTRIX_FRAMING_STATUS)

}  // namespace veltrix
