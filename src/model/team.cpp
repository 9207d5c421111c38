/*
 * Expands the list VELTRIX_TEAM, which also declares Team, into its implementation.
 */
#include "model/team.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(Team, VELTRIX_TEAM)

}  // namespace veltrix
