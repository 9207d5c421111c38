/*
 * Implements UserAdSearchResults from VELTRIX_USER_AD_SEARCH_RESULTS, the list behind its
 * declaration too.
 */
#include "model/user_ad_search_results.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(UserAdSearchResults, VELTRIX_USER_AD_SEARCH_RESULTS)

}  // namespace veltrix
