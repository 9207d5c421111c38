#pragma once
// The lot edits still queued in the outbox, merged per lot: what the lot
// grid, the lot page and the notes drawer lay over the stored lot, so each
// shows the lot as the user last changed it.

#include <QString>

#include <map>
#include <vector>

#include "database/query_rows.h"
#include "model/job_site_update.h"

namespace veltrix {

// The queued updates of the outbox merged per lot in item order. An item
// whose data cannot be read, or without lot id, is skipped and logged.
std::map<QString, JobSiteUpdate> mergePendingItems(const std::vector<db::PendingOutgoingItem>& items);

}  // namespace veltrix
