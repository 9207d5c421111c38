#pragma once
// One whole lot as the lot page shows it: the stored lot with the names
// around it, its note count, the pending local update laid over it and the
// overdue flag. Built fresh by every run of a lot query. (The lot grid keeps
// a leaner row, LotGridRow.)

#include "database/core_tables.h"
#include "database/org_tables.h"

#include "model/job_site_update.h"
#include "model/timestamp.h"

#include <memory>
#include <optional>
#include <vector>

namespace veltrix::db {

// One given-up edit of a lot: its outbox item, what it sets and the
// service's reason (empty when it gave none). Its values stay laid over the
// lot, marked not sent, until the user sends it again or discards it.
struct NotSentEdit {
  std::int64_t itemId = 0;
  JobSiteUpdate update;
  QString reason;
  bool operator==(const NotSentEdit&) const = default;
};

// Every column of the stored lot (from the lot table's own declaration),
// then what the grid adds.
struct JobSiteGridData : JobSiteData {
  QString communityName;
  QString accountName;
  QString marketName;
  std::int64_t noteCount = 0;
  // Set by the views: the lot's unsent edits, given up or queued, merged in
  // queue order.
  std::optional<JobSiteUpdate> pendingUpdate;
  // Set by the views: the given-up ones among them.
  std::vector<NotSentEdit> notSentEdits;
  // Only the single-lot query fills these.
  std::shared_ptr<const AccountData> account;
  std::shared_ptr<const CommunityData> community;
  bool isOverdue = false;
  // Only the single-lot query fills it: why the service refused the lot, when
  // it did (outbox_refusal.h).
  std::optional<QString> sendRefusal;

  // Lays one more unsent update over the row; a later set field wins (see
  // copyWithSetFields).
  void mergePendingUpdate(const JobSiteUpdate& update);

  bool operator==(const JobSiteGridData&) const = default;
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

// The overdue rule for one lot at `nowMicros`: its latest status change more
// than `overdueDays` whole days old, drywall not complete, the lot open.
bool isOverdue(const std::optional<Timestamp>& maxStatusUpdatedAt, DrywallStatus drywall, bool lotCompleted,
               std::int64_t nowMicros, std::int64_t overdueDays);
std::int64_t overdueClockMicros();

// Marks the rows (whole lots or grid rows) overdue whose latest status change
// is more than `overdueDays` whole days old, while drywall is not complete
// and the lot is open. 0 turns the rule off and leaves every flag as it is.
template <typename Row>
void setJobSitesOverdueStatus(std::vector<Row>& rows, std::int64_t overdueDays) {
  if (overdueDays == 0) return;
  const std::int64_t now = overdueClockMicros();
  for (auto& row : rows) {
    row.isOverdue =
        isOverdue(row.maxStatusUpdatedAt, row.drywallStatus, row.jobSiteCompletedAt.has_value(), now, overdueDays);
  }
}

}  // namespace veltrix::db
