/*
 * Implements TeamUserSearchResults from the one field list that also declares it.
 */
#include "model/team_user_search_results.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(TeamUserSearchResults, VELTRIX_TEAM_USER_SEARCH_RESULTS)

}  // namespace veltrix
