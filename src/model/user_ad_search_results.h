#pragma once
// The answer of the directory search.

#include "model/common_fields.h"
#include "model/user_ad_search_result.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_USER_AD_SEARCH_RESULTS(F) \
  F(results, "results", wire::List<UserAdSearchResult>, NotNullable, wire::emptyList)   \
  VELTRIX_WIRE_OUTCOME_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(UserAdSearchResults, VELTRIX_USER_AD_SEARCH_RESULTS)

}  // namespace veltrix
