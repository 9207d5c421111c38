/*
 * Implements the period record, which nests MarketActivityEntry records beside two required
 * timestamps.
 */
#include "model/market_activity_summary.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(MarketActivitySummary, VELTRIX_MARKET_ACTIVITY_SUMMARY)

}  // namespace veltrix
