#pragma once
// The answer of the sync fetch: its batches, to be applied in order.

#include "model/sync_results.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_SYNC_RESPONSE(F) \
  F(results, "results", wire::List<SyncResults>, NotNullable, wire::emptyList)
// clang-format on
VELTRIX_WIRE_RECORD(SyncResponse, VELTRIX_SYNC_RESPONSE)

}  // namespace veltrix
