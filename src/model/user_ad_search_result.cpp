/*
 * Implements UserAdSearchResult from the same four-field list that declares it.
 */
#include "model/user_ad_search_result.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(UserAdSearchResult, VELTRIX_USER_AD_SEARCH_RESULT)

}  // namespace veltrix
