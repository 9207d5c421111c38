#pragma once
// A product trade (communities and task triggers).
// Codes: undefined -1, then the members from 0 in this order.

#include "model/wire.h"

namespace veltrix {

#define VELTRIX_PRODUCT_TYPE(M) M(none) M(cabinet) M(tile) M(countertop) M(lvtLvp) M(sheetVinyl) M(wood) M(carpet)
VELTRIX_WIRE_ENUM(ProductType, VELTRIX_PRODUCT_TYPE)

}  // namespace veltrix
