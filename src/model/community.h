#pragma once
// A community (subdivision) of a market.

#include "model/common_fields.h"
#include "model/product_type.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_COMMUNITY(F) \
  F(communityId,      "community_id",      std::int64_t,            Required,    wire::none)   \
  F(marketId,         "market_id",         std::int64_t,            Required,    wire::none)   \
  F(communityName,    "community_name",    QString,                 Required,    wire::none)   \
  F(communityStreet1, "community_street1", QString,                 Optional,    wire::none)   \
  F(communityStreet2, "community_street2", QString,                 Optional,    wire::none)   \
  F(communityCity,    "community_city",    QString,                 Optional,    wire::none)   \
  F(communityState,   "community_state",   QString,                 Optional,    wire::none)   \
  F(communityZip,     "community_zip",     QString,                 Optional,    wire::none)   \
  F(productTypes,     "product_types",     wire::List<ProductType>, NeverAbsent, wire::none)   \
  F(accentColor,      "accent_color",      std::int64_t,            Optional,    wire::none)   \
  VELTRIX_WIRE_AUDIT_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(Community, VELTRIX_COMMUNITY)

}  // namespace veltrix
