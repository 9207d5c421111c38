/*
 * Expands the note's field list into the record's compiled implementation.
 */
#include "model/job_site_note.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(JobSiteNote, VELTRIX_JOB_SITE_NOTE)

}  // namespace veltrix
