/*
 * Defines the tables whose columns core_tables.h lists, adding the parts a single column cannot
 * express. The foreign keys form a chain from Community to JobSite, from there to tasks and notes,
 * and from notes to attachments, so deleting a parent cascades downwards where SQLite enforces
 * foreign keys.
 */
#include "database/core_tables.h"

namespace veltrix::db {

// The flag agrees with the header table by table: true goes with VELTRIX_DB_WITH_ROWID, false with
// VELTRIX_DB_NO_ROWID. RemovedAttachment has no foreign key, so its rows outlast the note and
// attachment they name.
VELTRIX_DB_DEFINE_TABLE(
    JobSite, "JobSite", VELTRIX_DB_JOB_SITE_COLUMNS, true,
    {QStringLiteral("FOREIGN KEY(community_id)REFERENCES Community(community_id)ON DELETE CASCADE")})
VELTRIX_DB_DEFINE_TABLE(JobSiteTask, "JobSiteTask", VELTRIX_DB_JOB_SITE_TASK_COLUMNS, false,
                        {QStringLiteral("FOREIGN KEY(job_site_id_external)REFERENCES JobSite(job_site_id_external)ON "
                                        "DELETE CASCADE")})
VELTRIX_DB_DEFINE_TABLE(JobSiteNote, "JobSiteNote", VELTRIX_DB_JOB_SITE_NOTE_COLUMNS, true,
                        {QStringLiteral("FOREIGN KEY(job_site_id_external)REFERENCES JobSite(job_site_id_external)ON "
                                        "DELETE CASCADE")})
VELTRIX_DB_DEFINE_TABLE(JobSiteNoteAttachment, "JobSiteNoteAttachment", VELTRIX_DB_JOB_SITE_NOTE_ATTACHMENT_COLUMNS,
                        true,
                        {QStringLiteral("FOREIGN KEY(job_site_note_id_external)REFERENCES "
                                        "JobSiteNote(job_site_note_id_external)ON DELETE CASCADE")})
VELTRIX_DB_DEFINE_TABLE(RemovedAttachment, "RemovedAttachment", VELTRIX_DB_REMOVED_ATTACHMENT_COLUMNS, false, {})
VELTRIX_DB_DEFINE_TABLE(DbSetting, "DbSetting", VELTRIX_DB_DB_SETTING_COLUMNS, false, {})
VELTRIX_DB_DEFINE_TABLE(OutgoingItem, "OutgoingItem", VELTRIX_DB_OUTGOING_ITEM_COLUMNS, false, {})

}  // namespace veltrix::db
