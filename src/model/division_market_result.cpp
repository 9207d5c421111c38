/*
 * Implements the DivisionMarketResult record, which nests a DivisionMarket beside the outcome
 * fields.
 */
#include "model/division_market_result.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(DivisionMarketResult, VELTRIX_DIVISION_MARKET_RESULT)

}  // namespace veltrix
