/*
 * Instantiates the record for announced attachments from its two-field declaration.
 */
#include "model/job_site_note_attachment_create.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(JobSiteNoteAttachmentCreate, VELTRIX_JOB_SITE_NOTE_ATTACHMENT_CREATE)

}  // namespace veltrix
