/*
 * Implements TeamUserResult from VELTRIX_TEAM_USER_RESULT, so declaration and implementation share
 * one list.
 */
#include "model/team_user_result.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(TeamUserResult, VELTRIX_TEAM_USER_RESULT)

}  // namespace veltrix
