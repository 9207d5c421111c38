/*
 * Implements CommunityAccount from the list that the header declares it with.
 */
#include "model/community_account.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(CommunityAccount, VELTRIX_COMMUNITY_ACCOUNT)

}  // namespace veltrix
