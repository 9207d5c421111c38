/*
 * Implements CommunityAccountResult, an optional link followed by the shared outcome members.
 */
#include "model/community_account_result.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(CommunityAccountResult, VELTRIX_COMMUNITY_ACCOUNT_RESULT)

}  // namespace veltrix
