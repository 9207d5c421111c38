/*
 * Implements the market record, whose field list also takes in the shared audit fields.
 */
#include "model/market.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(Market, VELTRIX_MARKET)

}  // namespace veltrix
