#pragma once
// Why the service refused an outbox item ("A lot with this identifier
// already exists."): kept in the database's own settings under the item's
// id, written in the transaction that gives the item up, until the item is
// sent again, discarded or goes with what it changes. What the user made
// stays where they made it, marked not sent with this reason; the reason
// outlives a restart and a full sync, as the given-up item does.

#include "database/db_context.h"
#include "database/local_enums.h"

#include <QString>

#include <cstdint>

namespace veltrix::db {

// The SQL text of a selection of `columns` from the outbox items not sent
// yet, waiting (pending) or given up, that meet `condition` (on the
// unaliased OutgoingItem): one branch per status, each read through that
// status's partial indices, so its cost never grows with the sent items
// the outbox keeps. Usable after IN or inside EXISTS.
QString unsentItemsSql(const QString& columns, const QString& condition);

void writeOutboxRefusal(DbContext& c, std::int64_t itemId, const QString& reason);
// Forgets every reason whose item is no longer given up (sent again,
// discarded or deleted with its lot or note), and every kept service text
// of a note without an unsent edit.
void forgetStaleOutboxRefusals(DbContext& c);

// A note's edit shows the user's text until it is sent; the service's text
// is kept beside it (in the database's settings, under the note's id) for a
// discard to bring back.
// Keeps the note's text as the service's, before its first unsent edit
// writes over it; a note the service never had keeps nothing.
void keepServiceNoteText(DbContext& c, const QString& noteId);
// Lays the kept service text back over the note, marked as the service has
// it; false when none is kept.
bool restoreServiceNoteText(DbContext& c, const QString& noteId);
// After a sync wrote the service's notes: for each note in `localNotes` (a
// table of the rows as they were here) with an unsent edit, the text the
// service sent becomes the kept one, and with `restoreText` the user's text
// goes back over it. A sync never writes over an unsent edit.
void keepUnsentNoteTexts(DbContext& c, const QString& localNotes, bool restoreText);

// The SQL text that gives the service's reason for the latest given-up item
// of `type` for the entity whose id `entityIdSql` names: empty when it gave
// none, NULL when no such item is given up. Reads OutgoingItem and DbSetting.
QString givenUpReasonSql(OutgoingType type, const QString& entityIdSql);
// The SQL text that gives the reason of the given-up creation of the lot
// whose id `lotIdSql` names (NULL when it has none). Reads OutgoingItem and
// DbSetting.
QString lotSendRefusalSql(const QString& lotIdSql);

}  // namespace veltrix::db
