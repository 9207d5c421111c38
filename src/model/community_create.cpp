/*
 * Implements the CommunityCreate record; a field added to the header's list needs no edit here.
 */
#include "model/community_create.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(CommunityCreate, VELTRIX_COMMUNITY_CREATE)

}  // namespace veltrix
