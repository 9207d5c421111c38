/*
 * Implements the per-market record: a market's id and name with two lot counts.
 */
#include "model/market_activity_entry.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(MarketActivityEntry, VELTRIX_MARKET_ACTIVITY_ENTRY)

}  // namespace veltrix
