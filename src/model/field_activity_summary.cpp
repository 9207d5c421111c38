/*
 * Implements the FieldActivitySummary record, which holds a list of FieldActivityEntry records.
 */
#include "model/field_activity_summary.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(FieldActivitySummary, VELTRIX_FIELD_ACTIVITY_SUMMARY)

}  // namespace veltrix
