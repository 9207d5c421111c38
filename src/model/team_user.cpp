/*
 * Implements TeamUser from the field list with which its header declares it.
 */
#include "model/team_user.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(TeamUser, VELTRIX_TEAM_USER)

}  // namespace veltrix
