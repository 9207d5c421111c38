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

struct JobSiteGridData {
  std::optional<QString> buyerName;
  QString communityName;
  QString accountName;
  QString marketName;
  QString jobSiteIdExternal;
  std::int64_t communityId = 0;
  std::int64_t accountId = 0;
  QString identifier;
  IdentifierMethod identifierMethod = IdentifierMethod::undefined;
  std::optional<QString> jobNumber;
  std::optional<QString> lot;
  std::optional<QString> block;
  std::optional<QString> jobAddress;
  std::optional<QString> jobCity;
  std::optional<QString> jobState;
  std::optional<QString> jobZip;
  std::int64_t noteCount = 0;
  FoundationStatus foundationStatus = FoundationStatus::undefined;
  std::optional<Timestamp> foundationUpdatedAt;
  FramingStatus framingStatus = FramingStatus::undefined;
  std::optional<Timestamp> framingUpdatedAt;
  PreinspectionStatus preinspectionStatus = PreinspectionStatus::undefined;
  std::optional<Timestamp> preinspectionUpdatedAt;
  MechanicalStatus mechanicalStatus = MechanicalStatus::undefined;
  std::optional<Timestamp> mechanicalUpdatedAt;
  DrywallStatus drywallStatus = DrywallStatus::undefined;
  std::optional<Timestamp> drywallUpdatedAt;
  bool hvacStatus = false;
  std::optional<Timestamp> hvacUpdatedAt;
  ProductStatus cabinetStatus = ProductStatus::undefined;
  std::optional<Timestamp> cabinetUpdatedAt;
  ProductStatus tileStatus = ProductStatus::undefined;
  std::optional<Timestamp> tileUpdatedAt;
  ProductStatus countertopStatus = ProductStatus::undefined;
  std::optional<Timestamp> countertopUpdatedAt;
  ProductStatus backsplashStatus = ProductStatus::undefined;
  std::optional<Timestamp> backsplashUpdatedAt;
  ProductStatus lvtLvpStatus = ProductStatus::undefined;
  std::optional<Timestamp> lvtLvpUpdatedAt;
  ProductStatus sheetVinylStatus = ProductStatus::undefined;
  std::optional<Timestamp> sheetVinylUpdatedAt;
  ProductStatus woodStatus = ProductStatus::undefined;
  std::optional<Timestamp> woodUpdatedAt;
  ProductStatus carpetStatus = ProductStatus::undefined;
  std::optional<Timestamp> carpetUpdatedAt;
  std::optional<Timestamp> orderEntryCompletedAt;
  std::optional<Timestamp> maxStatusUpdatedAt;
  std::optional<Timestamp> jobSiteCompletedAt;
  Timestamp updatedAt;
  // Set by the views: the lot's unsent edits, merged in queue order.
  std::optional<JobSiteUpdate> pendingUpdate;
  // Only the single-lot query fills these.
  std::shared_ptr<const AccountData> account;
  std::shared_ptr<const CommunityData> community;
  bool isOverdue = false;

  // The grid row of a stored lot.
  static JobSiteGridData fromRow(const JobSiteData& lot, QString communityName, QString accountName,
                                 QString marketName, std::int64_t noteCount);

  // Lays one more unsent update over the row; a later set field wins.
  void mergePendingUpdate(const JobSiteUpdate& update);

  // When a stage was completed: now for a pending completion, else the stored
  // date of a stored completion, else none.
  std::optional<Timestamp> foundationCompletedAt() const;
  std::optional<Timestamp> framingCompletedAt() const;
  std::optional<Timestamp> preinspectionCompletedAt() const;
  std::optional<Timestamp> mechanicalCompletedAt() const;
  std::optional<Timestamp> drywallCompletedAt() const;
};

// Marks the rows overdue whose latest status change is more than
// `overdueDays` whole days old, while drywall is not complete and the lot is
// open. 0 turns the rule off and leaves every flag as it is.
void setJobSitesOverdueStatus(std::vector<JobSiteGridData>& rows, std::int64_t overdueDays);

// The merge of a later lot update into an earlier one: every field whose
// "has_" flag is set in the later one takes its value (also an absent one).
JobSiteUpdate mergeJobSiteUpdates(const JobSiteUpdate& earlier, const JobSiteUpdate& later);

}  // namespace veltrix::db
