#pragma once
// The synchronisation state of a local lot, task, note or attachment row.
// Codes: undefined -1, then the members from 0 in this order.

#include "model/wire.h"

namespace veltrix {

#define VELTRIX_SYNC_STATUS(M) M(pending) M(synced) M(failed)
VELTRIX_WIRE_ENUM(SyncStatus, VELTRIX_SYNC_STATUS)

}  // namespace veltrix
