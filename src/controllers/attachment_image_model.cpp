/*
 * Converts between the note editor's attachment and the gallery's photo by copying the id and both
 * paths; the source path and the editing state are not carried over, so a photo converted back has
 * isTemporary false.
 */
#include "controllers/attachment_image_model.h"

namespace veltrix {

api::PreviewImageModel AttachmentImageModel::toPreviewImageModel(std::optional<QString> note) const {
  api::PreviewImageModel preview;
  preview.id = id;
  preview.imagePath = imagePath;
  preview.thumbnailPath = thumbnailPath;
  preview.attachmentStatus = db::AttachmentStatus::unknown;
  preview.note = std::move(note);
  preview.isLocalFile = true;
  return preview;
}

AttachmentImageModel AttachmentImageModel::fromPreview(const api::PreviewImageModel& preview) {
  AttachmentImageModel model;
  model.id = preview.id;
  model.imagePath = preview.imagePath;
  model.thumbnailPath = preview.thumbnailPath;
  return model;
}

}  // namespace veltrix
