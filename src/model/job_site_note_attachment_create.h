#pragma once
// One attachment announced with a note create or update request.

#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_JOB_SITE_NOTE_ATTACHMENT_CREATE(F) \
  F(jobSiteNoteAttachmentIdExternal, "job_site_note_attachment_id_external", QString, Required, wire::none)   \
  F(fileExtension,                   "file_extension",                       QString, Required, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(JobSiteNoteAttachmentCreate, VELTRIX_JOB_SITE_NOTE_ATTACHMENT_CREATE)

}  // namespace veltrix
