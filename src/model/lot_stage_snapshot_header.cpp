/*
 * Implements the snapshot record from the header's four fields, each marked Required.
 */
#include "model/lot_stage_snapshot_header.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(LotStageSnapshotHeader, VELTRIX_LOT_STAGE_SNAPSHOT_HEADER)

}  // namespace veltrix
