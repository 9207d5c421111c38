/*
 * Implements AssignmentSearchResult from the three members listed in its header.
 */
#include "model/assignment_search_result.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(AssignmentSearchResult, VELTRIX_ASSIGNMENT_SEARCH_RESULT)

}  // namespace veltrix
