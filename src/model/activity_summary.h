#pragma once
// The dashboard's activity report: field users and markets.

#include "model/field_activity_summary.h"
#include "model/market_activity_summary.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_ACTIVITY_SUMMARY(F) \
  F(field,  "field",  FieldActivitySummary,  Required, wire::none)   \
  F(market, "market", MarketActivitySummary, Required, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(ActivitySummary, VELTRIX_ACTIVITY_SUMMARY)

}  // namespace veltrix
