/*
 * Implements the creation answer: an Optional market followed by the shared outcome fields.
 */
#include "model/market_result.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(MarketResult, VELTRIX_MARKET_RESULT)

}  // namespace veltrix
