#pragma once
// The answer of adding a market to a division.

#include "model/common_fields.h"
#include "model/division_market.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_DIVISION_MARKET_RESULT(F) \
  F(divisionMarket, "division_market", DivisionMarket, Optional, wire::none)   \
  VELTRIX_WIRE_OUTCOME_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(DivisionMarketResult, VELTRIX_DIVISION_MARKET_RESULT)

}  // namespace veltrix
