#pragma once
// The markets' activity over one period.

#include "model/market_activity_entry.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_MARKET_ACTIVITY_SUMMARY(F) \
  F(entries,   "entries",    wire::List<MarketActivityEntry>, NeverAbsent, wire::none)   \
  F(startDate, "start_date", Timestamp,                       Required,    wire::none)   \
  F(endDate,   "end_date",   Timestamp,                       Required,    wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(MarketActivitySummary, VELTRIX_MARKET_ACTIVITY_SUMMARY)

}  // namespace veltrix
