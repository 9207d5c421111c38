/*
 * Implements the CommunityUpdate record from the header's list of values and their flags.
 */
#include "model/community_update.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(CommunityUpdate, VELTRIX_COMMUNITY_UPDATE)

}  // namespace veltrix
