/*
 * Expands VELTRIX_TEAM_STATS, the same list that declares TeamStats, into its implementation.
 */
#include "model/team_stats.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(TeamStats, VELTRIX_TEAM_STATS)

}  // namespace veltrix
