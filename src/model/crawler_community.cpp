/*
 * Implements the CrawlerCommunity record from its header's list, audit fields included.
 */
#include "model/crawler_community.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(CrawlerCommunity, VELTRIX_CRAWLER_COMMUNITY)

}  // namespace veltrix
