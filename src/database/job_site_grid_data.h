#pragma once
// One lot as the lot grid and the lot page show it: the stored lot with the
// names around it, its note count, the pending local update laid over it and
// the overdue flag. Built fresh by every run of a lot query.

#include "database/core_tables.h"
#include "database/org_tables.h"

#include "model/job_site_update.h"
#include "model/timestamp.h"

#include <memory>
#include <optional>
#include <vector>

namespace veltrix::db {

// Every column of the stored lot (from the lot table's own declaration),
// then what the grid adds.
struct JobSiteGridData : JobSiteData {
  QString communityName;
  QString accountName;
  QString marketName;
  std::int64_t noteCount = 0;
  // Set by the views: the lot's unsent edits, merged in queue order.
  std::optional<JobSiteUpdate> pendingUpdate;
  // Only the single-lot query fills these.
  std::shared_ptr<const AccountData> account;
  std::shared_ptr<const CommunityData> community;
  bool isOverdue = false;

  // Lays one more unsent update over the row; a later set field wins (see
  // copyWithSetFields).
  void mergePendingUpdate(const JobSiteUpdate& update);

  bool operator==(const JobSiteGridData&) const = default;

  // When a stage was completed: now for a pending completion, else the stored
  // date of a stored completion, else none.
  std::optional<Timestamp> foundationCompletedAt() const;
  std::optional<Timestamp> framingCompletedAt() const;
  std::optional<Timestamp> preinspectionCompletedAt() const;
  std::optional<Timestamp> mechanicalCompletedAt() const;
  std::optional<Timestamp> drywallCompletedAt() const;
};

// The fields that name a lot, as the user sees them: the queued value where
// the lot's unsent edits set one (a queued clear shows cleared), else the
// stored one. Every view that names a lot reads it here.
struct ShownLotName {
  IdentifierMethod identifierMethod = IdentifierMethod::undefined;
  QString identifier;
  std::optional<QString> jobAddress;
  std::optional<QString> buyerName;
};
// `stored` with `pending` laid over it by the queue's own merge.
ShownLotName shownLotName(const ShownLotName& stored, const JobSiteUpdate* pending);
// Any lot row: its stored naming fields and its merged unsent edits.
template <typename Row>
ShownLotName shownLotName(const Row& row) {
  const ShownLotName stored{row.identifierMethod, row.identifier, row.jobAddress, row.buyerName};
  return shownLotName(stored, row.pendingUpdate ? &*row.pendingUpdate : nullptr);
}

// Marks the rows overdue whose latest status change is more than
// `overdueDays` whole days old, while drywall is not complete and the lot is
// open. 0 turns the rule off and leaves every flag as it is.
void setJobSitesOverdueStatus(std::vector<JobSiteGridData>& rows, std::int64_t overdueDays);

}  // namespace veltrix::db
