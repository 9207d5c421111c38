/*
 * Implements the FieldActivityEntry record from its header's list, where each field is Required.
 */
#include "model/field_activity_entry.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(FieldActivityEntry, VELTRIX_FIELD_ACTIVITY_ENTRY)

}  // namespace veltrix
