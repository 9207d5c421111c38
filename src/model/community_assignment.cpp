/*
 * Implements CommunityAssignment from its header's list, so both stay in step.
 */
#include "model/community_assignment.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(CommunityAssignment, VELTRIX_COMMUNITY_ASSIGNMENT)

}  // namespace veltrix
