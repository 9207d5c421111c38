#pragma once
// A community that the service's crawler found, waiting for review.

#include "model/common_fields.h"
#include "model/crawler_community_status.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_CRAWLER_COMMUNITY(F) \
  F(crawlerCommunityId, "crawler_community_id", std::int64_t,           Required,    wire::none)   \
  F(builderName,        "builder_name",         QString,                Required,    wire::none)   \
  F(communityName,      "community_name",       QString,                Required,    wire::none)   \
  F(marketChoices,      "market_choices",       wire::List<QString>,    NeverAbsent, wire::none)   \
  F(status,             "status",               CrawlerCommunityStatus, Required,    wire::none)   \
  VELTRIX_WIRE_AUDIT_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(CrawlerCommunity, VELTRIX_CRAWLER_COMMUNITY)

}  // namespace veltrix
