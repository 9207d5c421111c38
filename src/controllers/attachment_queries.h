#pragma once
// The two attachment queries of note editing: which attachments of a note
// still need an upload, and marking the attachments an edit removed.

#include "database/query.h"

#include <QString>

#include <vector>

namespace veltrix::db {
class AppDb;
struct JobSiteNoteAttachmentData;

// The note's attachments that are neither uploaded nor deleted, in the order
// SQLite gives them.
Query<QString> getUnsyncedAttachmentIds(const AppDb& db, QString jobSiteNoteIdExternal);

// Marks deleted every attachment of the note that is not among `keptIds` and
// returns the rows it changed (those already deleted included). A write of
// JobSiteNoteAttachment: no file is deleted and no expiry changes.
Query<JobSiteNoteAttachmentData> setRemovedAttachmentsDeleted(const AppDb& db, std::vector<QString> keptIds,
                                                              QString jobSiteNoteIdExternal);

}  // namespace veltrix::db
