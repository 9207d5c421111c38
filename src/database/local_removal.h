#pragma once
// Removing what was made here and never reached the service (a lot or note
// whose creation is given up, discarded or deleted by the user): its rows,
// its children's rows and everything queued for them, inside the caller's
// transaction. The photos' removal is logged (the attachment table's
// trigger), so the attachment cleanup deletes their files.

#include "database/core_tables.h"
#include "database/db_context.h"

#include <QString>

#include <vector>

namespace veltrix::db {

class AppDb;

// The lot with its tasks, notes, photos and every outbox item of them.
void removeLocalLotIn(const AppDb& db, DbContext& c, const QString& jobSiteIdExternal);
// The note with its photos and every outbox item of them; returns the
// photos' rows as they were.
std::vector<JobSiteNoteAttachmentData> removeLocalNoteIn(const AppDb& db, DbContext& c,
                                                         const QString& jobSiteNoteIdExternal);

}  // namespace veltrix::db
