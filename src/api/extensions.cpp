#include "api/extensions.h"

#include "database/app_paths.h"
#include "model/job_site_update.h"

namespace veltrix::api {

// The value/flag pairs of a lot update. The job-ready pair is carried along
// too, so a merge never drops a flagged field.
#define VELTRIX_JOB_SITE_UPDATE_PAIRS(P)                                                                     \
  P(communityId, hasCommunityId) P(communityAliasId, hasCommunityAliasId) P(accountId, hasAccountId)          \
  P(identifierMethod, hasIdentifierMethod) P(identifier, hasIdentifier) P(jobAddress, hasJobAddress)          \
  P(jobNumber, hasJobNumber) P(lot, hasLot) P(block, hasBlock) P(buyerName, hasBuyerName)                     \
  P(jobCity, hasJobCity) P(jobState, hasJobState) P(jobZip, hasJobZip) P(sourceType, hasSourceType)           \
  P(foundationStatus, hasFoundationStatus) P(framingStatus, hasFramingStatus)                                 \
  P(preinspectionStatus, hasPreinspectionStatus) P(mechanicalStatus, hasMechanicalStatus)                     \
  P(drywallStatus, hasDrywallStatus) P(hvacStatus, hasHvacStatus) P(jobReadyStatus, hasJobReadyStatus)        \
  P(cabinetStatus, hasCabinetStatus) P(tileStatus, hasTileStatus) P(countertopStatus, hasCountertopStatus)    \
  P(backsplashStatus, hasBacksplashStatus) P(lvtLvpStatus, hasLvtLvpStatus)                                   \
  P(sheetVinylStatus, hasSheetVinylStatus) P(woodStatus, hasWoodStatus) P(carpetStatus, hasCarpetStatus)      \
  P(orderEntryCompletedAt, hasOrderEntryCompletedAt) P(lastVisitAt, hasLastVisitAt)                           \
  P(jobSiteCompletedAt, hasJobSiteCompletedAt)

JobSiteUpdate copyWithSetFields(const JobSiteUpdate& earlier, const JobSiteUpdate& later) {
  JobSiteUpdateBuilder merged = earlier.toBuilder();
#define VELTRIX_MERGE_PAIR(value, flag) \
  if (later.flag().value_or(false)) {   \
    merged.flag(true);                  \
    merged.value(later.value());        \
  }
  VELTRIX_JOB_SITE_UPDATE_PAIRS(VELTRIX_MERGE_PAIR)
#undef VELTRIX_MERGE_PAIR
  return merged.build();
}

namespace {

template <typename Row>
QString imagePathOf(const Row& row) {
  return db::getImagePath(row.jobSiteIdExternal, row.jobSiteNoteIdExternal, row.jobSiteNoteAttachmentIdExternal,
                          row.fileExtension);
}

template <typename Row>
QString thumbnailPathOf(const Row& row) {
  return db::getThumbnailPath(row.jobSiteIdExternal, row.jobSiteNoteIdExternal, row.jobSiteNoteAttachmentIdExternal);
}

}  // namespace

QString imagePath(const db::JobSiteNoteAttachmentNote& row) { return imagePathOf(row); }
QString imagePath(const db::JobSiteNoteAttachmentData& row) { return imagePathOf(row); }
QString imagePath(const db::RemovedAttachmentData& row) { return imagePathOf(row); }
QString thumbnailPath(const db::JobSiteNoteAttachmentNote& row) { return thumbnailPathOf(row); }
QString thumbnailPath(const db::JobSiteNoteAttachmentData& row) { return thumbnailPathOf(row); }

PreviewImageModel toPreviewImageModel(const db::JobSiteNoteAttachmentNote& row) {
  return {row.jobSiteNoteAttachmentIdExternal,
          imagePath(row),
          thumbnailPath(row),
          row.attachmentStatus,
          row.uploadStatus,
          row.noteContent,
          row.noteCategory,
          false};
}

}  // namespace veltrix::api
