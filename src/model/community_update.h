#pragma once
// A change to some members of one community, with a "has_" flag after each value (see
// AccountUpdate).

#include "model/product_type.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_COMMUNITY_UPDATE(F) \
  F(communityId,         "community_id",          std::int64_t,            Required,    wire::none)   \
  F(marketId,            "market_id",             std::int64_t,            Optional,    wire::none)   \
  F(hasMarketId,         "has_market_id",         bool,                    NotNullable, false)        \
  F(communityName,       "community_name",        QString,                 Optional,    wire::none)   \
  F(hasCommunityName,    "has_community_name",    bool,                    NotNullable, false)        \
  F(communityStreet1,    "community_street1",     QString,                 Optional,    wire::none)   \
  F(hasCommunityStreet1, "has_community_street1", bool,                    NotNullable, false)        \
  F(communityStreet2,    "community_street2",     QString,                 Optional,    wire::none)   \
  F(hasCommunityStreet2, "has_community_street2", bool,                    NotNullable, false)        \
  F(communityCity,       "community_city",        QString,                 Optional,    wire::none)   \
  F(hasCommunityCity,    "has_community_city",    bool,                    NotNullable, false)        \
  F(communityState,      "community_state",       QString,                 Optional,    wire::none)   \
  F(hasCommunityState,   "has_community_state",   bool,                    NotNullable, false)        \
  F(communityZip,        "community_zip",         QString,                 Optional,    wire::none)   \
  F(hasCommunityZip,     "has_community_zip",     bool,                    NotNullable, false)        \
  F(productTypes,        "product_types",         wire::List<ProductType>, Optional,    wire::none)   \
  F(hasProductTypes,     "has_product_types",     bool,                    NotNullable, false)
// clang-format on
VELTRIX_WIRE_RECORD(CommunityUpdate, VELTRIX_COMMUNITY_UPDATE)

}  // namespace veltrix
