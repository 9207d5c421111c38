/*
 * Implements AccountUpdateResult from the member list that also declares it.
 */
#include "model/account_update_result.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(AccountUpdateResult, VELTRIX_ACCOUNT_UPDATE_RESULT)

}  // namespace veltrix
