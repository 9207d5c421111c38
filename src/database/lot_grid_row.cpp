/*
 * Lays unsent edits over a grid row, tells when a stage was completed, and builds a row from a
 * whole lot. The completion getters look at the merged update before the stored status, so merging
 * an edit can change their answer while the stored columns stay as read.
 */
#include "database/lot_grid_row.h"

#include "core/clock.h"
#include "model/job_site_update_merge.h"

#include <type_traits>

namespace veltrix::db {

// The merge result goes into a new shared value, so copies of the row made earlier keep the update
// they had.
void LotGridRow::mergePendingUpdate(const JobSiteUpdate& update) {
  pendingUpdate = pendingUpdate ? copyWithSetFields(*pendingUpdate, update) : update;
}

namespace {
// Flagged as local, whereas a stored date comes back from StoredTime flagged as UTC. The clock is
// read on each call, so two calls can differ.
Timestamp nowLocal() { return Timestamp::fromMicrosecondsSinceEpoch(Clock::current().nowUtcMicros(), false); }
}  // namespace

// A pending completion counts as completed now; a pending change to another
// status does not hide a stored completion.
#define VELTRIX_DB_COMPLETED_AT(getter, status, date, Status)                                                          \
  std::optional<Timestamp> LotGridRow::getter() const {                                                                \
    if (pendingUpdate && pendingUpdate->status() == Status::complete) return nowLocal();                               \
    if (status == Status::complete) return date.get();                                                                 \
    return std::nullopt;                                                                                               \
  }

// A stored completion without a date gives none, just like a stage not completed.
VELTRIX_DB_COMPLETED_AT(foundationCompletedAt, foundationStatus, foundationUpdatedAt, FoundationStatus)
VELTRIX_DB_COMPLETED_AT(framingCompletedAt, framingStatus, framingUpdatedAt, FramingStatus)
VELTRIX_DB_COMPLETED_AT(preinspectionCompletedAt, preinspectionStatus, preinspectionUpdatedAt, PreinspectionStatus)
VELTRIX_DB_COMPLETED_AT(mechanicalCompletedAt, mechanicalStatus, mechanicalUpdatedAt, MechanicalStatus)
VELTRIX_DB_COMPLETED_AT(drywallCompletedAt, drywallStatus, drywallUpdatedAt, DrywallStatus)

// Each kept column is the lot table's own, of the same type.
#define VELTRIX_DB_COPY_GRID_FIELD(member, sql, Kind)                                                                  \
  static_assert(std::is_same_v<decltype(JobSiteData::member), Kind::Type>,                                             \
                "a grid column differs from the lot table's: " #member);                                               \
  row.member = lot.member;

LotGridRow toLotGridRow(const JobSiteGridData& lot) {
  LotGridRow row;
  // Dates turn into StoredTime here, a missing one into its kNone.
  VELTRIX_DB_LOT_GRID_COLUMNS(VELTRIX_DB_COPY_GRID_FIELD)
  row.communityName = lot.communityName;
  row.accountName = lot.accountName;
  row.noteCount = lot.noteCount;
  if (lot.pendingUpdate) row.pendingUpdate = *lot.pendingUpdate;
  // An empty list stays unset, because SharedValue's comparison holds a null and an empty list to
  // be different.
  if (!lot.notSentEdits.empty()) row.notSentEdits = lot.notSentEdits;
  row.isOverdue = lot.isOverdue;
  return row;
}

}  // namespace veltrix::db
