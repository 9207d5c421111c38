#pragma once
// One batch of the synchronisation: "initial" replaces the client's data,
// "delta" brings changes. Every list is empty unless the batch carries it.

#include "model/wire.h"
#include "model/deleted_row.h"
#include "model/job_site.h"
#include "model/job_site_note.h"
#include "model/job_site_note_attachment.h"
#include "model/job_site_task.h"
#include "model/work_order.h"

namespace veltrix {

// clang-format off
#define VELTRIX_SYNC_RESULTS(F) \
  F(syncType,               "sync_type",                 QString,                           Required,    wire::none)        \
  F(serverTime,             "server_time",               Timestamp,                         Required,    wire::none)        \
  F(syncKeys,               "sync_keys",                 wire::List<std::int64_t>,          NeverAbsent, wire::emptyList)   \
  F(jobSites,               "job_sites",                 wire::List<JobSite>,               NeverAbsent, wire::emptyList)   \
  F(jobSiteTasks,           "job_site_tasks",            wire::List<JobSiteTask>,           NeverAbsent, wire::emptyList)   \
  F(jobSiteNotes,           "job_site_notes",            wire::List<JobSiteNote>,           NeverAbsent, wire::emptyList)   \
  F(jobSiteNoteAttachments, "job_site_note_attachments", wire::List<JobSiteNoteAttachment>, NeverAbsent, wire::emptyList)   \
  F(workorders,             "workorders",                wire::List<WorkOrder>,             NeverAbsent, wire::emptyList)   \
  F(deletedRows,            "deleted_rows",              wire::List<DeletedRow>,            NeverAbsent, wire::emptyList)
// clang-format on
VELTRIX_WIRE_RECORD(SyncResults, VELTRIX_SYNC_RESULTS)

}  // namespace veltrix
