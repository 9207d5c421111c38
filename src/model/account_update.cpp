/*
 * Implements AccountUpdate from the header's list of values and flags.
 */
#include "model/account_update.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(AccountUpdate, VELTRIX_ACCOUNT_UPDATE)

}  // namespace veltrix
