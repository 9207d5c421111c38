#pragma once
// A lot note as the service holds it.

#include "model/common_fields.h"
#include "model/note_category.h"
#include "model/note_type.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_JOB_SITE_NOTE(F) \
  F(jobSiteNoteId,         "job_site_note_id",          std::int64_t, Required, wire::none)   \
  F(jobSiteNoteIdExternal, "job_site_note_id_external", QString,      Required, wire::none)   \
  F(jobSiteId,             "job_site_id",               std::int64_t, Required, wire::none)   \
  F(noteType,              "note_type",                 NoteType,     Required, wire::none)   \
  F(isEmailNote,           "is_email_note",             bool,         Required, wire::none)   \
  F(category,              "category",                  NoteCategory, Required, wire::none)   \
  F(content,               "content",                   QString,      Optional, wire::none)   \
  VELTRIX_WIRE_AUDIT_FIELDS(F) \
  F(jobSiteIdExternal,     "job_site_id_external",      QString,      Required, wire::none)   \
  F(isEdited,              "is_edited",                 bool,         Required, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(JobSiteNote, VELTRIX_JOB_SITE_NOTE)

}  // namespace veltrix
