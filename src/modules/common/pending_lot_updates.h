#pragma once
// The lot edits still queued in the outbox, merged per lot: what the lot
// grid, the lot page and the notes drawer lay over the stored lot, so each
// shows the lot as the user last changed it.

#include <QString>

#include <map>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "database/query_rows.h"
#include "model/job_site_update.h"

namespace veltrix {

namespace db {
class AppDb;
}

// The queued updates of the outbox merged per lot in item order. An item
// whose data cannot be read, or without lot id, is skipped and logged.
std::map<QString, JobSiteUpdate> mergePendingItems(const std::vector<db::PendingOutgoingItem>& items);
// The queued updates of the lot `lotId` among `items`, merged; nothing when
// none is queued.
std::optional<JobSiteUpdate> mergedPendingUpdate(const std::vector<db::PendingOutgoingItem>& items,
                                                 const QString& lotId);
// Reads the queued updates of one lot and merges them: what a view lays
// over that one stored lot.
QCoro::Task<std::optional<JobSiteUpdate>> readPendingUpdate(db::AppDb& db, QString lotId);

}  // namespace veltrix
