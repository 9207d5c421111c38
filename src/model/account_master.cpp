/*
 * Implements AccountMaster from its header's list, shared audit members included.
 */
#include "model/account_master.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(AccountMaster, VELTRIX_ACCOUNT_MASTER)

}  // namespace veltrix
