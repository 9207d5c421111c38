/*
 * Implements the DeletedRow record, which names a record by entity type and id.
 */
#include "model/deleted_row.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(DeletedRow, VELTRIX_DELETED_ROW)

}  // namespace veltrix
