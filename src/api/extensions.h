#pragma once
// What other parts apply to local rows: the attachment file paths of rows,
// and the gallery's photo. (The merge of queued lot updates is
// copyWithSetFields, in model/job_site_update_merge.h.)

#include "database/core_tables.h"
#include "database/local_enums.h"
#include "database/query_rows.h"

#include <QString>

#include <optional>

namespace veltrix::api {

// The image and thumbnail files of an attachment row (see db::getImagePath).
QString imagePath(const db::JobSiteNoteAttachmentNote& row);
QString imagePath(const db::JobSiteNoteAttachmentData& row);
QString imagePath(const db::RemovedAttachmentData& row);
QString thumbnailPath(const db::JobSiteNoteAttachmentNote& row);
QString thumbnailPath(const db::JobSiteNoteAttachmentData& row);

// One photo of the attachment gallery.
struct PreviewImageModel {
  QString id;  // the attachment's external id
  QString imagePath;
  QString thumbnailPath;
  db::AttachmentStatus attachmentStatus = db::AttachmentStatus::unknown;
  SyncStatus uploadStatus = SyncStatus::undefined;
  std::optional<QString> note;
  NoteCategory category = NoteCategory::undefined;
  // True only for an image of the note editor, shown without its download status.
  bool isLocalFile = false;
  // Set while its upload is given up: the service's reason (empty when it
  // gave none).
  std::optional<QString> notSent;
  bool operator==(const PreviewImageModel&) const = default;
};

PreviewImageModel toPreviewImageModel(const db::JobSiteNoteAttachmentNote& row);

}  // namespace veltrix::api
