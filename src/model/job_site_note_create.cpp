/*
 * Builds the note creation request's implementation from its declared field list.
 */
#include "model/job_site_note_create.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(JobSiteNoteCreate, VELTRIX_JOB_SITE_NOTE_CREATE)

}  // namespace veltrix
