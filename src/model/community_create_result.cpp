/*
 * Implements the CommunityCreateResult record, keeping wire_impl.h out of the header that others
 * include.
 */
#include "model/community_create_result.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(CommunityCreateResult, VELTRIX_COMMUNITY_CREATE_RESULT)

}  // namespace veltrix
