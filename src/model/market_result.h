#pragma once
// The answer of the market creation.

#include "model/common_fields.h"
#include "model/market.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_MARKET_RESULT(F) \
  F(market, "market", Market, Optional, wire::none)   \
  VELTRIX_WIRE_OUTCOME_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(MarketResult, VELTRIX_MARKET_RESULT)

}  // namespace veltrix
