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
// discarded or deleted with its lot or note), and every kept service note
// without an unsent edit (service_note_copy.h).
void forgetStaleOutboxRefusals(DbContext& c);

// The SQL text that gives the service's reason for the latest given-up item
// of `type` for the entity whose id `entityIdSql` names: empty when it gave
// none, NULL when no such item is given up. Reads OutgoingItem and DbSetting.
QString givenUpReasonSql(OutgoingType type, const QString& entityIdSql);
// The SQL text that gives the reason of the given-up creation of the lot
// whose id `lotIdSql` names (NULL when it has none). Reads OutgoingItem and
// DbSetting.
QString lotSendRefusalSql(const QString& lotIdSql);

}  // namespace veltrix::db
