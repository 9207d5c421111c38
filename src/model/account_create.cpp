/*
 * Implements AccountCreate from the same member list that declares it.
 */
#include "model/account_create.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(AccountCreate, VELTRIX_ACCOUNT_CREATE)

}  // namespace veltrix
