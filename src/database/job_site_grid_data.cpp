/*
 * Lays unsent edits over a lot's stored values and judges whether the lot is overdue. The
 * whole-row merge and the shown name both go through copyWithSetFields(), so they agree on which
 * value wins.
 */
#include "database/job_site_grid_data.h"

#include "core/clock.h"
#include "model/job_site_update_merge.h"

namespace veltrix::db {

void JobSiteGridData::mergePendingUpdate(const JobSiteUpdate& update) {
  // The first update is taken whole and later ones are laid over it, so the caller must pass them
  // in queue order.
  pendingUpdate = pendingUpdate ? copyWithSetFields(*pendingUpdate, update) : update;
}

ShownLotName shownLotName(const ShownLotName& stored, const JobSiteUpdate* pending) {
  if (!pending) return stored;
  // Dresses the stored values as an update with each flag raised, so that they count as set until
  // the pending one overrides them. Only naming fields are read back, hence the blank id.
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
  // After a queued clear the address and buyer come out null, but the identifier becomes an empty
  // string.
  const JobSiteUpdate shown = copyWithSetFields(storedAsUpdate, *pending);
  // A lot always has a way of being named: a queued update without one keeps the stored way.
  return {shown.identifierMethod().value_or(stored.identifierMethod), shown.identifier().value_or(QString()),
          shown.jobAddress(), shown.buyerName()};
}

bool isOverdue(const std::optional<Timestamp>& maxStatusUpdatedAt, DrywallStatus drywall, bool lotCompleted,
               std::int64_t nowMicros, std::int64_t overdueDays) {
  constexpr std::int64_t kMicrosPerDay = 86'400'000'000;
  // Division drops the part day: with overdueDays 7, an age of 7 days 23 hours gives 7 and is not
  // overdue, while 8 days is. A lot without a status time is never overdue.
  return maxStatusUpdatedAt && drywall != DrywallStatus::complete && !lotCompleted &&
         (nowMicros - maxStatusUpdatedAt->microsecondsSinceEpoch()) / kMicrosPerDay > overdueDays;
}

std::int64_t overdueClockMicros() { return Clock::current().nowUtcMicros(); }

}  // namespace veltrix::db
