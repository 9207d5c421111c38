/*
 * Implements the CommunityUpdateResult record from the same field list that declares it.
 */
#include "model/community_update_result.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(CommunityUpdateResult, VELTRIX_COMMUNITY_UPDATE_RESULT)

}  // namespace veltrix
