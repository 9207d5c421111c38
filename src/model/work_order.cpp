/*
 * Expands the record implementation macro once for WorkOrder, over the header's field list.
 */
#include "model/work_order.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(WorkOrder, VELTRIX_WORK_ORDER)

}  // namespace veltrix
