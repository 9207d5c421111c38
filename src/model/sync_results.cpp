/*
 * Implements the batch record: two Required values, then lists that are never absent.
 */
#include "model/sync_results.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(SyncResults, VELTRIX_SYNC_RESULTS)

}  // namespace veltrix
