#include "database/job_site_grid_data.h"

#include "core/clock.h"

namespace veltrix::db {

JobSiteGridData JobSiteGridData::fromRow(const JobSiteData& lot, QString communityName, QString accountName,
                                         QString marketName, std::int64_t noteCount) {
  JobSiteGridData r;
  r.buyerName = lot.buyerName;
  r.communityName = std::move(communityName);
  r.accountName = std::move(accountName);
  r.marketName = std::move(marketName);
  r.jobSiteIdExternal = lot.jobSiteIdExternal;
  r.communityId = lot.communityId;
  r.accountId = lot.accountId;
  r.identifier = lot.identifier;
  r.identifierMethod = lot.identifierMethod;
  r.jobNumber = lot.jobNumber;
  r.lot = lot.lot;
  r.block = lot.block;
  r.jobAddress = lot.jobAddress;
  r.jobCity = lot.jobCity;
  r.jobState = lot.jobState;
  r.jobZip = lot.jobZip;
  r.noteCount = noteCount;
  r.foundationStatus = lot.foundationStatus;
  r.foundationUpdatedAt = lot.foundationUpdatedAt;
  r.framingStatus = lot.framingStatus;
  r.framingUpdatedAt = lot.framingUpdatedAt;
  r.preinspectionStatus = lot.preinspectionStatus;
  r.preinspectionUpdatedAt = lot.preinspectionUpdatedAt;
  r.mechanicalStatus = lot.mechanicalStatus;
  r.mechanicalUpdatedAt = lot.mechanicalUpdatedAt;
  r.drywallStatus = lot.drywallStatus;
  r.drywallUpdatedAt = lot.drywallUpdatedAt;
  r.hvacStatus = lot.hvacStatus;
  r.hvacUpdatedAt = lot.hvacUpdatedAt;
  r.cabinetStatus = lot.cabinetStatus;
  r.cabinetUpdatedAt = lot.cabinetUpdatedAt;
  r.tileStatus = lot.tileStatus;
  r.tileUpdatedAt = lot.tileUpdatedAt;
  r.countertopStatus = lot.countertopStatus;
  r.countertopUpdatedAt = lot.countertopUpdatedAt;
  r.backsplashStatus = lot.backsplashStatus;
  r.backsplashUpdatedAt = lot.backsplashUpdatedAt;
  r.lvtLvpStatus = lot.lvtLvpStatus;
  r.lvtLvpUpdatedAt = lot.lvtLvpUpdatedAt;
  r.sheetVinylStatus = lot.sheetVinylStatus;
  r.sheetVinylUpdatedAt = lot.sheetVinylUpdatedAt;
  r.woodStatus = lot.woodStatus;
  r.woodUpdatedAt = lot.woodUpdatedAt;
  r.carpetStatus = lot.carpetStatus;
  r.carpetUpdatedAt = lot.carpetUpdatedAt;
  r.orderEntryCompletedAt = lot.orderEntryCompletedAt;
  r.maxStatusUpdatedAt = lot.maxStatusUpdatedAt;
  r.jobSiteCompletedAt = lot.jobSiteCompletedAt;
  r.updatedAt = lot.updatedAt;
  return r;
}

// The pairs a later update carries over; the job-ready pair is never set.
#define VELTRIX_DB_MERGED_UPDATE_FIELDS(X)                                                                    \
  X(communityId, hasCommunityId) X(communityAliasId, hasCommunityAliasId) X(accountId, hasAccountId)        \
  X(identifierMethod, hasIdentifierMethod) X(identifier, hasIdentifier) X(jobAddress, hasJobAddress)        \
  X(jobNumber, hasJobNumber) X(lot, hasLot) X(block, hasBlock) X(buyerName, hasBuyerName)                   \
  X(jobCity, hasJobCity) X(jobState, hasJobState) X(jobZip, hasJobZip) X(sourceType, hasSourceType)         \
  X(foundationStatus, hasFoundationStatus) X(framingStatus, hasFramingStatus)                               \
  X(preinspectionStatus, hasPreinspectionStatus) X(mechanicalStatus, hasMechanicalStatus)                   \
  X(drywallStatus, hasDrywallStatus) X(hvacStatus, hasHvacStatus) X(cabinetStatus, hasCabinetStatus)        \
  X(tileStatus, hasTileStatus) X(countertopStatus, hasCountertopStatus)                                     \
  X(backsplashStatus, hasBacksplashStatus) X(lvtLvpStatus, hasLvtLvpStatus)                                 \
  X(sheetVinylStatus, hasSheetVinylStatus) X(woodStatus, hasWoodStatus) X(carpetStatus, hasCarpetStatus)    \
  X(orderEntryCompletedAt, hasOrderEntryCompletedAt) X(lastVisitAt, hasLastVisitAt)                         \
  X(jobSiteCompletedAt, hasJobSiteCompletedAt)

// The builder takes an optional as a value of its own: pass the value, or none.
#define VELTRIX_DB_MERGE_FIELD(value, flag)        \
  if (later.flag().value_or(false)) {              \
    b.flag(true);                                  \
    if (const auto& v = later.value()) b.value(*v); \
    else b.value(std::nullopt);                    \
  }

JobSiteUpdate mergeJobSiteUpdates(const JobSiteUpdate& earlier, const JobSiteUpdate& later) {
  JobSiteUpdateBuilder b(earlier);
  VELTRIX_DB_MERGED_UPDATE_FIELDS(VELTRIX_DB_MERGE_FIELD)
  return b.build();
}

void JobSiteGridData::mergePendingUpdate(const JobSiteUpdate& update) {
  pendingUpdate = pendingUpdate ? mergeJobSiteUpdates(*pendingUpdate, update) : update;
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
