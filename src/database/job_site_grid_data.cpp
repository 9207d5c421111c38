#include "database/job_site_grid_data.h"

#include "core/clock.h"
#include "model/job_site_update_merge.h"

namespace veltrix::db {

void JobSiteGridData::mergePendingUpdate(const JobSiteUpdate& update) {
  pendingUpdate = pendingUpdate ? copyWithSetFields(*pendingUpdate, update) : update;
}

ShownLotName shownLotName(const ShownLotName& stored, const JobSiteUpdate* pending) {
  if (!pending) return stored;
  const JobSiteUpdate storedAsUpdate = JobSiteUpdateBuilder()
                                           .jobSiteIdExternal(QString())
                                           .hasIdentifierMethod(true)
                                           .identifierMethod(stored.identifierMethod)
                                           .hasIdentifier(true)
                                           .identifier(stored.identifier)
                                           .hasJobAddress(true)
                                           .jobAddress(stored.jobAddress)
                                           .hasBuyerName(true)
                                           .buyerName(stored.buyerName)
                                           .build();
  const JobSiteUpdate shown = copyWithSetFields(storedAsUpdate, *pending);
  // A lot always has a way of being named: a queued update without one keeps the stored way.
  return {shown.identifierMethod().value_or(stored.identifierMethod), shown.identifier().value_or(QString()),
          shown.jobAddress(), shown.buyerName()};
}

namespace {
Timestamp nowLocal() { return Timestamp::fromMicrosecondsSinceEpoch(Clock::current().nowUtcMicros(), false); }
}  // namespace

// A pending completion counts as completed now; a pending change to another
// status does not hide a stored completion.
#define VELTRIX_DB_COMPLETED_AT(getter, status, date, Status)                                   \
  std::optional<Timestamp> JobSiteGridData::getter() const {                                   \
    if (pendingUpdate && pendingUpdate->status() == Status::complete) return nowLocal();       \
    if (status == Status::complete) return date;                                               \
    return std::nullopt;                                                                       \
  }

VELTRIX_DB_COMPLETED_AT(foundationCompletedAt, foundationStatus, foundationUpdatedAt, FoundationStatus)
VELTRIX_DB_COMPLETED_AT(framingCompletedAt, framingStatus, framingUpdatedAt, FramingStatus)
VELTRIX_DB_COMPLETED_AT(preinspectionCompletedAt, preinspectionStatus, preinspectionUpdatedAt, PreinspectionStatus)
VELTRIX_DB_COMPLETED_AT(mechanicalCompletedAt, mechanicalStatus, mechanicalUpdatedAt, MechanicalStatus)
VELTRIX_DB_COMPLETED_AT(drywallCompletedAt, drywallStatus, drywallUpdatedAt, DrywallStatus)

void setJobSitesOverdueStatus(std::vector<JobSiteGridData>& rows, std::int64_t overdueDays) {
  if (overdueDays == 0) return;
  const std::int64_t now = Clock::current().nowUtcMicros();
  constexpr std::int64_t kMicrosPerDay = 86'400'000'000;
  for (auto& row : rows) {
    row.isOverdue = row.maxStatusUpdatedAt && row.drywallStatus != DrywallStatus::complete &&
                    !row.jobSiteCompletedAt &&
                    (now - row.maxStatusUpdatedAt->microsecondsSinceEpoch()) / kMicrosPerDay > overdueDays;
  }
}

}  // namespace veltrix::db
