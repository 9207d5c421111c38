#pragma once
// The status of a lot's pre-inspection.
// Codes: undefined -1, then the members from 0 in this order.

#include "model/wire.h"

namespace veltrix {

#define VELTRIX_PREINSPECTION_STATUS(M) M(none) M(complete) M(review)
VELTRIX_WIRE_ENUM(PreinspectionStatus, VELTRIX_PREINSPECTION_STATUS)

}  // namespace veltrix
