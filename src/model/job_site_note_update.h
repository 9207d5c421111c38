#pragma once
// The request that changes a note's text, e-mail flag and attachments.

#include "model/job_site_note_attachment_create.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_JOB_SITE_NOTE_UPDATE(F) \
  F(jobSiteNoteIdExternal, "job_site_note_id_external", QString,                                 Required,    wire::none)        \
  F(content,               "content",                   QString,                                 Required,    wire::none)        \
  F(attachments,           "attachments",               wire::List<JobSiteNoteAttachmentCreate>, NotNullable, wire::emptyList)   \
  F(jobSiteIdExternal,     "job_site_id_external",      QString,                                 Required,    wire::none)        \
  F(isEmailNote,           "is_email_note",             bool,                                    Required,    wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(JobSiteNoteUpdate, VELTRIX_JOB_SITE_NOTE_UPDATE)

}  // namespace veltrix
