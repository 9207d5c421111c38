/*
 * Implements CommunityAliasResult, an optional alias followed by the shared outcome members.
 */
#include "model/community_alias_result.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(CommunityAliasResult, VELTRIX_COMMUNITY_ALIAS_RESULT)

}  // namespace veltrix
