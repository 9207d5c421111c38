/*
 * Implements the DivisionMarket record from the field list that also declares it.
 */
#include "model/division_market.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(DivisionMarket, VELTRIX_DIVISION_MARKET)

}  // namespace veltrix
