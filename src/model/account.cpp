/*
 * Expands the header's Account member list, so members are edited there.
 */
#include "model/account.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(Account, VELTRIX_ACCOUNT)

}  // namespace veltrix
