#pragma once
// A note attachment as the service holds it; the image travels on its own.

#include "model/common_fields.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_JOB_SITE_NOTE_ATTACHMENT(F) \
  F(jobSiteNoteAttachmentId,         "job_site_note_attachment_id",          std::int64_t, Required, wire::none)   \
  F(jobSiteNoteAttachmentIdExternal, "job_site_note_attachment_id_external", QString,      Required, wire::none)   \
  F(fileExtension,                   "file_extension",                       QString,      Required, wire::none)   \
  VELTRIX_WIRE_AUDIT_FIELDS(F) \
  F(jobSiteNoteIdExternal,           "job_site_note_id_external",            QString,      Required, wire::none)   \
  F(jobSiteIdExternal,               "job_site_id_external",                 QString,      Required, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(JobSiteNoteAttachment, VELTRIX_JOB_SITE_NOTE_ATTACHMENT)

}  // namespace veltrix
