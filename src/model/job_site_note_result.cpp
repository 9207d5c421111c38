/*
 * Generates the note answer's implementation, with the optional note nested inside.
 */
#include "model/job_site_note_result.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(JobSiteNoteResult, VELTRIX_JOB_SITE_NOTE_RESULT)

}  // namespace veltrix
