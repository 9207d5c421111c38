/*
 * Works out the local file paths of attachment rows and builds the gallery's photo from a row. The
 * public overloads, one per row type, forward to two templates that hand the row's external ids to
 * the db path functions.
 */
#include "api/extensions.h"

#include "database/app_paths.h"

namespace veltrix::api {

namespace {

// Works for any row type with these four field names; a new one needs only its own overload below.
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
  // Filled by position, so the order must follow the members of PreviewImageModel: swapping the
  // two paths would still compile. The false is isLocalFile, and uploadRefusal lands in notSent.
  return {row.jobSiteNoteAttachmentIdExternal,
          imagePath(row),
          thumbnailPath(row),
          row.attachmentStatus,
          row.uploadStatus,
          row.noteContent,
          row.noteCategory,
          false,
          row.uploadRefusal};
}

}  // namespace veltrix::api
