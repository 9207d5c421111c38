/*
 * Describes each table once, as a list macro that takes another macro X and applies it to one
 * entry per column. The same list goes to VELTRIX_DB_DECLARE_TABLE here and to
 * VELTRIX_DB_DEFINE_TABLE in core_tables.cpp, so both work from the same names, kinds and
 * constraints. JobSite is the parent of tasks and notes, and a note is the parent of its
 * attachments. An attachment also carries the job site's id, but no foreign key checks that copy.
 * OutgoingItem has no foreign key either, so a queued item stays when the entity it names is
 * deleted.
 */
#pragma once
// The tables of lots, tasks, notes, attachments, removed attachments, the
// database's own settings and the outbox. Column order is the stored format.

#include "database/column_kinds.h"
#include "database/enum_converters.h"
#include "database/table_macros.h"

namespace veltrix::db {

// An entry gives the program's field name, the SQL column name, the column kind and the constraint
// text. Kind and constraint must agree: in the entries written out here an Opt kind goes with a
// column that may be NULL, and the other kinds carry NOT NULL, except item_id, which is an
// auto-incremented key. A default fills in a column that an INSERT leaves out; a plain INSERT of
// an explicit NULL into a NOT NULL column still fails. Adding a NOT NULL column to an existing
// table with ALTER TABLE needs a default other than NULL.
#define VELTRIX_DB_JOB_SITE_COLUMNS(X)                                                                                 \
  X(jobSiteIdExternal, "job_site_id_external", col::Text, "PRIMARY KEY NOT NULL")                                      \
  X(communityId, "community_id", col::Int, "NOT NULL")                                                                 \
  X(communityAliasId, "community_alias_id", col::OptInt, "")                                                           \
  X(accountId, "account_id", col::Int, "NOT NULL")                                                                     \
  X(identifier, "identifier", col::Text, "NOT NULL")                                                                   \
  X(identifierMethod, "identifier_method", col::Code<IdentifierMethod>, "NOT NULL")                                    \
  X(jobNumber, "job_number", col::OptText, "")                                                                         \
  X(lot, "lot", col::OptText, "")                                                                                      \
  X(lotNumeric, "lot_numeric", col::OptInt, "")                                                                        \
  X(block, "block", col::OptText, "")                                                                                  \
  X(jobAddress, "job_address", col::OptText, "")                                                                       \
  X(jobCity, "job_city", col::OptText, "")                                                                             \
  X(jobState, "job_state", col::OptText, "")                                                                           \
  X(jobZip, "job_zip", col::OptText, "")                                                                               \
  X(buyerName, "buyer_name", col::OptText, "")                                                                         \
  X(sourceType, "source_type", col::Code<JobSiteSource>, "NOT NULL DEFAULT ((0))")                                     \
  X(foundationStatus, "foundation_status", col::Code<FoundationStatus>, "NOT NULL DEFAULT ((0))")                      \
  X(foundationUpdatedAt, "foundation_updated_at", col::OptIsoTime, "")                                                 \
  X(framingStatus, "framing_status", col::Code<FramingStatus>, "NOT NULL DEFAULT ((0))")                               \
  X(framingUpdatedAt, "framing_updated_at", col::OptIsoTime, "")                                                       \
  X(preinspectionStatus, "preinspection_status", col::Code<PreinspectionStatus>, "NOT NULL DEFAULT ((0))")             \
  X(preinspectionUpdatedAt, "preinspection_updated_at", col::OptIsoTime, "")                                           \
  X(mechanicalStatus, "mechanical_status", col::Code<MechanicalStatus>, "NOT NULL DEFAULT ((0))")                      \
  X(mechanicalUpdatedAt, "mechanical_updated_at", col::OptIsoTime, "")                                                 \
  X(drywallStatus, "drywall_status", col::Code<DrywallStatus>, "NOT NULL DEFAULT ((0))")                               \
  X(drywallUpdatedAt, "drywall_updated_at", col::OptIsoTime, "")                                                       \
  X(hvacStatus, "hvac_status", col::Bool, "NOT NULL DEFAULT ((0))")                                                    \
  X(hvacUpdatedAt, "hvac_updated_at", col::OptIsoTime, "")                                                             \
  X(cabinetStatus, "cabinet_status", col::Code<ProductStatus>, "NOT NULL DEFAULT ((0))")                               \
  X(cabinetUpdatedAt, "cabinet_updated_at", col::OptIsoTime, "")                                                       \
  X(tileStatus, "tile_status", col::Code<ProductStatus>, "NOT NULL DEFAULT ((0))")                                     \
  X(tileUpdatedAt, "tile_updated_at", col::OptIsoTime, "")                                                             \
  X(countertopStatus, "countertop_status", col::Code<ProductStatus>, "NOT NULL DEFAULT ((0))")                         \
  X(countertopUpdatedAt, "countertop_updated_at", col::OptIsoTime, "")                                                 \
  X(backsplashStatus, "backsplash_status", col::Code<ProductStatus>, "NOT NULL DEFAULT ((0))")                         \
  X(backsplashUpdatedAt, "backsplash_updated_at", col::OptIsoTime, "")                                                 \
  X(woodStatus, "wood_status", col::Code<ProductStatus>, "NOT NULL DEFAULT ((0))")                                     \
  X(woodUpdatedAt, "wood_updated_at", col::OptIsoTime, "")                                                             \
  X(lvtLvpStatus, "lvt_lvp_status", col::Code<ProductStatus>, "NOT NULL DEFAULT ((0))")                                \
  X(lvtLvpUpdatedAt, "lvt_lvp_updated_at", col::OptIsoTime, "")                                                        \
  X(sheetVinylStatus, "sheet_vinyl_status", col::Code<ProductStatus>, "NOT NULL DEFAULT ((0))")                        \
  X(sheetVinylUpdatedAt, "sheet_vinyl_updated_at", col::OptIsoTime, "")                                                \
  X(carpetStatus, "carpet_status", col::Code<ProductStatus>, "NOT NULL DEFAULT ((0))")                                 \
  X(carpetUpdatedAt, "carpet_updated_at", col::OptIsoTime, "")                                                         \
  X(maxStatusUpdatedAt, "max_status_updated_at", col::OptIsoTime, "")                                                  \
  X(orderEntryCompletedAt, "order_entry_completed_at", col::OptIsoTime, "")                                            \
  X(lastVisitAt, "last_visit_at", col::OptIsoTime, "")                                                                 \
  X(jobSiteCompletedAt, "job_site_completed_at", col::OptIsoTime, "")                                                  \
  VELTRIX_DB_AUDIT_COLUMNS(X)                                                                                          \
  X(syncStatus, "sync_status", col::Code<SyncStatus>, "NOT NULL DEFAULT ((0))")
// The foreign keys in core_tables.cpp are plain SQL text that repeats these column names, so
// renaming job_site_id_external here compiles but leaves the keys of JobSiteTask and JobSiteNote
// pointing at the old name. That column has to stay a primary key or otherwise unique, since
// SQLite requires it of a column that a foreign key refers to. Where foreign keys are enforced,
// INSERT OR REPLACE on an existing job site counts as a delete and cascades to its tasks, notes
// and attachments, so an update in place is needed to keep them.
VELTRIX_DB_DECLARE_TABLE(JobSite, VELTRIX_DB_JOB_SITE_COLUMNS, VELTRIX_DB_WITH_ROWID)

#define VELTRIX_DB_JOB_SITE_TASK_COLUMNS(X)                                                                            \
  X(jobSiteTaskId, "job_site_task_id", col::Int, "PRIMARY KEY NOT NULL")                                               \
  X(divisionId, "division_id", col::Int, "NOT NULL")                                                                   \
  X(jobSiteIdExternal, "job_site_id_external", col::Text, "NOT NULL")                                                  \
  X(stageType, "stage_type", col::Code<StageType>, "NOT NULL")                                                         \
  X(taskName, "task_name", col::Text, "NOT NULL")                                                                      \
  X(taskCompletedAt, "task_completed_at", col::OptIsoTime, "")                                                         \
  X(taskCompletedBy, "task_completed_by", col::OptInt, "")                                                             \
  VELTRIX_DB_STRICT_AUDIT_COLUMNS(X)                                                                                   \
  X(syncStatus, "sync_status", col::Code<SyncStatus>, "NOT NULL DEFAULT ((0))")
VELTRIX_DB_DECLARE_TABLE(JobSiteTask, VELTRIX_DB_JOB_SITE_TASK_COLUMNS, VELTRIX_DB_NO_ROWID)

#define VELTRIX_DB_JOB_SITE_NOTE_COLUMNS(X)                                                                            \
  X(jobSiteNoteIdExternal, "job_site_note_id_external", col::Text, "PRIMARY KEY NOT NULL")                             \
  X(jobSiteIdExternal, "job_site_id_external", col::Text, "NOT NULL")                                                  \
  X(category, "category", col::Code<NoteCategory>, "NOT NULL")                                                         \
  X(noteType, "note_type", col::Code<NoteType>, "NOT NULL DEFAULT ((0))")                                              \
  X(isEmailNote, "is_email_note", col::Bool, "NOT NULL DEFAULT ((0))")                                                 \
  X(content, "content", col::OptText, "")                                                                              \
  X(isEdited, "is_edited", col::OptBool, "")                                                                           \
  X(sendStatus, "send_status", col::Index<NoteSendStatus>, "DEFAULT 0 NOT NULL")                                       \
  X(syncStatus, "sync_status", col::Code<SyncStatus>, "NOT NULL DEFAULT ((0))")                                        \
  X(isPendingDelete, "is_pending_delete", col::OptBool, "DEFAULT ((0))")                                               \
  VELTRIX_DB_STRICT_AUDIT_COLUMNS(X)
VELTRIX_DB_DECLARE_TABLE(JobSiteNote, VELTRIX_DB_JOB_SITE_NOTE_COLUMNS, VELTRIX_DB_WITH_ROWID)

#define VELTRIX_DB_JOB_SITE_NOTE_ATTACHMENT_COLUMNS(X)                                                                 \
  X(jobSiteNoteAttachmentIdExternal, "job_site_note_attachment_id_external", col::Text, "PRIMARY KEY NOT NULL")        \
  X(jobSiteNoteIdExternal, "job_site_note_id_external", col::Text, "NOT NULL")                                         \
  X(jobSiteIdExternal, "job_site_id_external", col::Text, "NOT NULL")                                                  \
  X(fileExtension, "file_extension", col::Text, "NOT NULL")                                                            \
  X(attachmentStatus, "attachment_status", col::Index<AttachmentStatus>, "DEFAULT 0 NOT NULL")                         \
  X(thumbnailStatus, "thumbnail_status", col::Index<AttachmentStatus>, "DEFAULT 0 NOT NULL")                           \
  X(uploadStatus, "upload_status", col::Code<SyncStatus>, "NOT NULL DEFAULT ((-1))")                                   \
  X(syncStatus, "sync_status", col::Code<SyncStatus>, "NOT NULL DEFAULT ((0))")                                        \
  X(cacheExpiresAt, "cache_expires_at", col::OptUnixTime, "")                                                          \
  VELTRIX_DB_STRICT_AUDIT_COLUMNS(X)
VELTRIX_DB_DECLARE_TABLE(JobSiteNoteAttachment, VELTRIX_DB_JOB_SITE_NOTE_ATTACHMENT_COLUMNS, VELTRIX_DB_WITH_ROWID)

#define VELTRIX_DB_REMOVED_ATTACHMENT_COLUMNS(X)                                                                       \
  X(jobSiteNoteAttachmentIdExternal, "job_site_note_attachment_id_external", col::Text, "PRIMARY KEY NOT NULL")        \
  X(jobSiteNoteIdExternal, "job_site_note_id_external", col::Text, "NOT NULL")                                         \
  X(jobSiteIdExternal, "job_site_id_external", col::Text, "NOT NULL")                                                  \
  X(fileExtension, "file_extension", col::Text, "NOT NULL")
VELTRIX_DB_DECLARE_TABLE(RemovedAttachment, VELTRIX_DB_REMOVED_ATTACHMENT_COLUMNS, VELTRIX_DB_NO_ROWID)

#define VELTRIX_DB_DB_SETTING_COLUMNS(X)                                                                               \
  X(name, "name", col::Text, "PRIMARY KEY NOT NULL")                                                                   \
  X(value, "value", col::Text, "NOT NULL")
VELTRIX_DB_DECLARE_TABLE(DbSetting, VELTRIX_DB_DB_SETTING_COLUMNS, VELTRIX_DB_NO_ROWID)

#define VELTRIX_DB_OUTGOING_ITEM_COLUMNS(X)                                                                            \
  X(itemId, "item_id", col::Int, "PRIMARY KEY AUTOINCREMENT")                                                          \
  X(groupKey, "group_key", col::OptText, "")                                                                           \
  X(type, "type", col::Text, "NOT NULL")                                                                               \
  X(outgoingType, "outgoing_type", col::Index<OutgoingType>, "NOT NULL")                                               \
  X(entityType, "entity_type", col::Code<EntityType>, "NOT NULL")                                                      \
  X(entityId, "entity_id", col::OptText, "")                                                                           \
  X(priority, "priority", col::Int, "NOT NULL DEFAULT ((0))")                                                          \
  X(maxFailureCount, "max_failure_count", col::Int, "NOT NULL DEFAULT ((10))")                                         \
  X(retryDelaySecs, "retry_delay_secs", col::Int, "NOT NULL DEFAULT ((60))")                                           \
  X(lockExpiresSecs, "lock_expires_secs", col::Int, "NOT NULL DEFAULT ((60))")                                         \
  X(status, "status", col::Index<OutgoingItemStatus>, "NOT NULL")                                                      \
  X(lockTime, "lock_time", col::OptUnixTime, "")                                                                       \
  X(lockExpiresTime, "lock_expires_time", col::OptUnixTime, "")                                                        \
  X(failureCount, "failure_count", col::Int, "NOT NULL DEFAULT ((0))")                                                 \
  X(lastAttempt, "last_attempt", col::OptUnixTime, "")                                                                 \
  X(expiresRetryCutoff, "expires_retry_cutoff", col::OptUnixTime, "")                                                  \
  X(data, "data", col::Text, "NOT NULL")
VELTRIX_DB_DECLARE_TABLE(OutgoingItem, VELTRIX_DB_OUTGOING_ITEM_COLUMNS, VELTRIX_DB_NO_ROWID)

}  // namespace veltrix::db
