#pragma once
// How a lot's identifier is formed.
// Codes: undefined -1, then the members from 0 in this order.

#include "model/wire.h"

namespace veltrix {

#define VELTRIX_IDENTIFIER_METHOD(M) M(manual) M(address) M(lotBlock)
VELTRIX_WIRE_ENUM(IdentifierMethod, VELTRIX_IDENTIFIER_METHOD)

}  // namespace veltrix
