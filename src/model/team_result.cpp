/*
 * Expands VELTRIX_TEAM_RESULT, the list behind TeamResult's declaration, into its implementation.
 */
#include "model/team_result.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(TeamResult, VELTRIX_TEAM_RESULT)

}  // namespace veltrix
