#pragma once
// The lot edits still queued in the outbox or given up there, merged per
// lot: what the lot grid, the lot page and the notes drawer lay over the
// stored lot, so each shows the lot as the user last changed it, and a
// refused edit stays where it was made, marked not sent, until the user
// sends it again or discards it.

#include <QString>

#include <map>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "database/job_site_grid_data.h"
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
// The given-up lot edits among `items`, per lot in queue order. An item
// whose data cannot be read is skipped and logged.
std::map<QString, std::vector<db::NotSentEdit>> notSentEditsByLot(const std::vector<db::NotSentItem>& items);

// What a view lays over one lot: its given-up edits, then its queued ones
// (a later edit of a field replaced the given-up one when it was queued).
// The given-up edits less what `update` sets: the user's newer value
// takes the place of a given-up one. An edit left setting nothing goes.
std::vector<db::NotSentEdit> withoutFieldsOf(const std::vector<db::NotSentEdit>& notSent, const JobSiteUpdate& update);

struct LotEdits {
  std::optional<JobSiteUpdate> shown;
  std::vector<db::NotSentEdit> notSent;
};
LotEdits layEdits(std::vector<db::NotSentEdit> notSent, std::optional<JobSiteUpdate> pending);
// Reads the given-up and queued updates of one lot and lays them
// (layEdits): what a view lays over that one stored lot.
QCoro::Task<LotEdits> readLotEdits(db::AppDb& db, QString lotId);
// The shown update of readLotEdits.
QCoro::Task<std::optional<JobSiteUpdate>> readPendingUpdate(db::AppDb& db, QString lotId);

}  // namespace veltrix
