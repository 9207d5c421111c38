/*
 * Turns the attachment's field list into its record's compiled implementation.
 */
#include "model/job_site_note_attachment.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(JobSiteNoteAttachment, VELTRIX_JOB_SITE_NOTE_ATTACHMENT)

}  // namespace veltrix
