#pragma once
// The photos the notes views exchange: an attachment of the note editor
// (staged while the note is unsent, stored for a note being edited) and its
// conversions to and from the gallery's photo.

#include "api/extensions.h"
#include "controllers/photo_pipeline.h"

#include <QString>

#include <optional>

namespace veltrix {

struct AttachmentImageModel {
  QString id;  // the attachment's external id
  // The picked file it was made from; "" for a stored attachment.
  QString sourcePath;
  // Staged JPEG or stored image; "" while converting or after a failure.
  QString imagePath;
  // Staged or stored WebP thumbnail; "" while converting or after a failure.
  QString thumbnailPath;
  bool isFailed = false;
  bool isConverting = false;
  // Added in this edit: its files are staged and deleted when it is removed.
  bool isTemporary = false;
  // Why it failed, told on its tile.
  PhotoFailure failure = PhotoFailure::none;
  bool operator==(const AttachmentImageModel&) const = default;

  // A photo shown straight from its file, outside the download states.
  api::PreviewImageModel toPreviewImageModel(std::optional<QString> note = std::nullopt) const;
  static AttachmentImageModel fromPreview(const api::PreviewImageModel& preview);
};

}  // namespace veltrix
