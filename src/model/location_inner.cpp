/*
 * Uses the value-record macro, so the element travels as bare JSON.
 */
#include "model/location_inner.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_VALUE_RECORD_IMPL(LocationInner, VELTRIX_LOCATION_INNER)

}  // namespace veltrix
