#pragma once
// Why the service refused an outbox item ("A lot with this identifier
// already exists."): kept in the database's own settings under the item's
// id, written in the transaction that gives the item up, until the item is
// sent again, discarded or goes with what it changes. What the user made
// stays where they made it, marked not sent with this reason; the reason
// outlives a restart and a full sync, as the given-up item does.

#include "database/db_context.h"

#include <QString>

#include <cstdint>

namespace veltrix::db {

void writeOutboxRefusal(DbContext& c, std::int64_t itemId, const QString& reason);
// Forgets every reason whose item is no longer given up (sent again,
// discarded or deleted with its lot or note).
void forgetStaleOutboxRefusals(DbContext& c);

// The SQL text that gives the reason of the given-up creation of the lot
// whose id `lotIdSql` names (NULL when it has none). Reads OutgoingItem and
// DbSetting.
QString lotSendRefusalSql(const QString& lotIdSql);

}  // namespace veltrix::db
