/*
 * Implements ActivitySummary, whose two members are themselves summary records.
 */
#include "model/activity_summary.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(ActivitySummary, VELTRIX_ACTIVITY_SUMMARY)

}  // namespace veltrix
