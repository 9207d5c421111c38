#pragma once
// Why the service refused a lot made here ("A lot with this identifier
// already exists."): kept in the database's own settings under the lot's
// external id, in the transaction that marks the lot as not sent, until the
// lot is sent again or deleted. The lot page and the lot grid show it; it
// outlives a restart and a full sync, as the lot does.

#include "database/db_context.h"

#include <QString>

namespace veltrix::db {

// The DbSetting name that holds the reason of the lot.
QString lotSendRefusalName(const QString& jobSiteIdExternal);
// The SQL text that gives the reason of the lot whose id `lotIdSql` names
// (NULL when it has none).
QString lotSendRefusalSql(const QString& lotIdSql);

void writeLotSendRefusal(DbContext& c, const QString& jobSiteIdExternal, const QString& reason);
void clearLotSendRefusal(DbContext& c, const QString& jobSiteIdExternal);

}  // namespace veltrix::db
