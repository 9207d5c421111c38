#pragma once
// The status of one product trade on a lot; shared by all eight trades.
// Codes: undefined -1, then the members from 0 in this order.

#include "model/wire.h"

namespace veltrix {

#define VELTRIX_PRODUCT_STATUS(M) M(none) M(complete) M(ready) M(inProgress) M(punch) M(notApplicable)
VELTRIX_WIRE_ENUM(ProductStatus, VELTRIX_PRODUCT_STATUS)

}  // namespace veltrix
