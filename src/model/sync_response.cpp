/*
 * Implements the fetch answer, a single list of SyncResults batches.
 */
#include "model/sync_response.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(SyncResponse, VELTRIX_SYNC_RESPONSE)

}  // namespace veltrix
