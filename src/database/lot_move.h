#pragma once
// Moving a stored lot to the external id the service gave it: its tasks,
// notes and attachments, their photo files and the queued outbox items that
// name it follow it, inside the caller's transaction. Both the sync (a lot
// that comes back under a new id for a stored lot's community and
// identifier) and the outbox (a created lot answered under another id) move
// lots this one way.

#include "database/core_tables.h"
#include "database/db_context.h"

#include <QString>

#include <optional>
#include <vector>

namespace veltrix::db {

// The photo files of moved lots keep their old names as well until the move
// has committed; then the old names go (removeOldNames). A move that rolled
// back leaves the old names in use.
struct MovedLotFiles {
  std::vector<QString> oldNames;
  // Removes the old names; called only after the commit.
  void removeOldNames() const;
};

// The tables a lot's children lie in: the stored ones, or copies of them set
// aside while a full sync replaces the stored ones (no tasks among those).
struct LotChildTables {
  QString tasks = QStringLiteral("JobSiteTask");  // empty: none to move
  QString notes = QStringLiteral("JobSiteNote");
  QString attachments = QStringLiteral("JobSiteNoteAttachment");
};

// Moves the children of the lot `oldId` to `newId` with the foreign keys
// deferred, so they may point to the new id before the lot carries it; the
// caller then writes the lot under the new id and calls settleMovedLot.
// Nothing happens when the ids are equal.
void moveLotChildren(DbContext& c, const QString& oldId, const QString& newId, MovedLotFiles& files,
                     const LotChildTables& tables = {});

// The id of the stored lot that `row` replaces: one of the same community and
// identifier under another id; none when there is no such lot.
std::optional<QString> lotReplacedBy(DbContext& c, const JobSiteCompanion& row);

// Back to checking every key at once; a key the move left dangling fails
// here, not at the commit.
void settleMovedLot(DbContext& c);

// Foreign keys written while deferred that still point to nothing.
int deferredKeysOwed(const DbContext& c);

// Fails when rows written with deferred foreign keys point to missing
// parents; otherwise the keys are checked at once again.
void checkDeferredForeignKeys(DbContext& c);

// A queued item's payload with the lot's id replaced: a list form
// (alternating keys and values) or an object naming the lot, or an upload's
// file path in the lot's folder. None when it does not name the lot.
std::optional<QString> payloadWithLotMoved(const QString& data, const QString& oldId, const QString& newId);

}  // namespace veltrix::db
