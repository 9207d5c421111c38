/*
 * Implements CommunityAlias; a member added to the header's list arrives here too.
 */
#include "model/community_alias.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(CommunityAlias, VELTRIX_COMMUNITY_ALIAS)

}  // namespace veltrix
