/*
 * Generates the note change request's implementation from its field list alone.
 */
#include "model/job_site_note_update.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(JobSiteNoteUpdate, VELTRIX_JOB_SITE_NOTE_UPDATE)

}  // namespace veltrix
