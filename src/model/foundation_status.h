#pragma once
// The status of a lot's foundation.
// Codes: undefined -1, then the members from 0 in this order.

#include "model/wire.h"

namespace veltrix {

#define VELTRIX_FOUNDATION_STATUS(M) M(none) M(complete) M(inProgress)
VELTRIX_WIRE_ENUM(FoundationStatus, VELTRIX_FOUNDATION_STATUS)

}  // namespace veltrix
