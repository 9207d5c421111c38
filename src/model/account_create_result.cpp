/*
 * Implements AccountCreateResult from its header's list, shared outcome members included.
 */
#include "model/account_create_result.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(AccountCreateResult, VELTRIX_ACCOUNT_CREATE_RESULT)

}  // namespace veltrix
