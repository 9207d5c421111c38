#pragma once
// Where the review of a crawler finding stands.
// Codes: undefined -1, then the members from 0 in this order.

#include "model/wire.h"

namespace veltrix {

#define VELTRIX_CRAWLER_COMMUNITY_STATUS(M) M(pending) M(created) M(aliased) M(ignored)
VELTRIX_WIRE_ENUM(CrawlerCommunityStatus, VELTRIX_CRAWLER_COMMUNITY_STATUS)

}  // namespace veltrix
