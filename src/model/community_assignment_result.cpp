/*
 * Implements the CommunityAssignmentResult record from its header's field list, outcome fields
 * included.
 */
#include "model/community_assignment_result.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(CommunityAssignmentResult, VELTRIX_COMMUNITY_ASSIGNMENT_RESULT)

}  // namespace veltrix
