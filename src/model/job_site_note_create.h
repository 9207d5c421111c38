#pragma once
// The request that creates a note under an external id the client made.

#include "model/job_site_note_attachment_create.h"
#include "model/note_category.h"
#include "model/note_type.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_JOB_SITE_NOTE_CREATE(F) \
  F(jobSiteNoteIdExternal, "job_site_note_id_external", QString,                                 Required,    wire::none)        \
  F(jobSiteIdExternal,     "job_site_id_external",      QString,                                 Required,    wire::none)        \
  F(category,              "category",                  NoteCategory,                            Required,    wire::none)        \
  F(noteType,              "note_type",                 NoteType,                                Required,    wire::none)        \
  F(isEmailNote,           "is_email_note",             bool,                                    Required,    wire::none)        \
  F(content,               "content",                   QString,                                 Required,    wire::none)        \
  F(attachments,           "attachments",               wire::List<JobSiteNoteAttachmentCreate>, NotNullable, wire::emptyList)
// clang-format on
VELTRIX_WIRE_RECORD(JobSiteNoteCreate, VELTRIX_JOB_SITE_NOTE_CREATE)

}  // namespace veltrix
