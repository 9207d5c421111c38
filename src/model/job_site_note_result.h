#pragma once
// The answer of the note create and update endpoints.

#include "model/common_fields.h"
#include "model/job_site_note.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_JOB_SITE_NOTE_RESULT(F) \
  F(jobSiteNote, "job_site_note", JobSiteNote, Optional,    wire::none)   \
  VELTRIX_WIRE_OUTCOME_FIELDS(F)
// clang-format on
VELTRIX_WIRE_RECORD(JobSiteNoteResult, VELTRIX_JOB_SITE_NOTE_RESULT)

}  // namespace veltrix
