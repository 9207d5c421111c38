/*
 * Implements Community from its header's list, which ends with the audit members.
 */
#include "model/community.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(Community, VELTRIX_COMMUNITY)

}  // namespace veltrix
