/*
 * Feeds a photo gallery from a watched database query or from a fixed list, and keeps the current
 * index in step with the images. For the watched modes, rows arrive in receive(), which publishes
 * the images, settles the index and then reports the gallery as initialized. Index moves made
 * through setCurrentIndex also ask the attachment service for the photo now shown. Without a
 * service the gallery still works but downloads nothing.
 */
#include "controllers/attachment_gallery_controller.h"

#include "controllers/attachment_service.h"
#include "core/async.h"
#include "database/app_db.h"

#include <QTimer>

#include <algorithm>

namespace veltrix {

namespace {

std::vector<api::PreviewImageModel> toPreviews(const std::vector<db::JobSiteNoteAttachmentNote>& rows) {
  std::vector<api::PreviewImageModel> images;
  images.reserve(rows.size());
  for (const auto& row : rows) images.push_back(api::toPreviewImageModel(row));
  return images;
}

// Characters no file name may hold on Windows, macOS or Linux.
bool isReserved(QChar c) {
  static const QString kReserved = QStringLiteral("<>:\"/\\|?*");
  return c.unicode() < 0x20 || kReserved.contains(c);
}

// Makes one part of a file name harmless: "Lot 4/5" becomes "Lot 4_5" and ".." becomes "__". Outer
// blanks go last, and an empty part stays empty.
QString sanitized(const QString& part) {
  QString clean;
  clean.reserve(part.size());
  for (QChar c : part) clean.append(isReserved(c) ? QLatin1Char('_') : c);
  // A name of dots alone would name the folder or its parent.
  if (!clean.isEmpty() && clean.count(QLatin1Char('.')) == clean.size()) clean.fill(QLatin1Char('_'));
  return clean.trimmed();
}

}  // namespace

AttachmentGalleryController::AttachmentGalleryController(Mode mode, AttachmentService* attachments)
    : mode_(mode), attachments_(attachments) {
  if (attachments_) connect(attachments_, &AttachmentService::fileReplaced, this, [this] { Q_EMIT fileReplaced(); });
}
AttachmentGalleryController::~AttachmentGalleryController() = default;

std::unique_ptr<AttachmentGalleryController> AttachmentGalleryController::forJob(db::AppDb& db,
                                                                                 const QString& jobSiteIdExternal,
                                                                                 const QString& selectedId,
                                                                                 AttachmentService* attachments) {
  std::unique_ptr<AttachmentGalleryController> c(new AttachmentGalleryController(Mode::lot, attachments));
  // Stored before the watch starts, so the first rows find it whenever they arrive.
  c->initialSelectedId_ = selectedId;
  // The raw pointer stays good after the unique_ptr moves to the caller, since the object itself
  // does not move.
  auto* self = c.get();
  c->imagesSubscription_ =
      db.getAllJobSiteAttachments(jobSiteIdExternal)
          .watch([self](const std::vector<db::JobSiteNoteAttachmentNote>& rows) { self->receive(toPreviews(rows)); });
  return c;
}

std::unique_ptr<AttachmentGalleryController> AttachmentGalleryController::forNote(db::AppDb& db,
                                                                                  const QString& jobSiteNoteIdExternal,
                                                                                  const QString& selectedId,
                                                                                  AttachmentService* attachments) {
  std::unique_ptr<AttachmentGalleryController> c(new AttachmentGalleryController(Mode::note, attachments));
  c->initialSelectedId_ = selectedId;
  auto* self = c.get();
  c->imagesSubscription_ =
      db.getJobSiteNoteAttachments(jobSiteNoteIdExternal)
          .watch([self](const std::vector<db::JobSiteNoteAttachmentNote>& rows) { self->receive(toPreviews(rows)); });
  return c;
}

// Nothing is watched here, so the list is set at once. It must be in place before setSelectedId,
// which searches it.
std::unique_ptr<AttachmentGalleryController> AttachmentGalleryController::forAttaching(
    std::vector<api::PreviewImageModel> images, const QString& selectedId, AttachmentService* attachments) {
  std::unique_ptr<AttachmentGalleryController> c(new AttachmentGalleryController(Mode::attaching, attachments));
  c->activeImages.set(std::move(images));
  c->setSelectedId(selectedId);
  c->isInitialized.set(true);
  return c;
}

// The first delivery selects the photo asked for; later ones leave the index alone while it is in
// range. With index 4 and a page count down to 3, the index becomes 2; with no pages it becomes 0.
void AttachmentGalleryController::receive(const std::vector<api::PreviewImageModel>& images) {
  activeImages.forceSet(images);
  if (initialSelectedId_) {
    // The exchange empties the stored id, so later deliveries do not pull the user back to the
    // first selection.
    const QString id = *std::exchange(initialSelectedId_, std::nullopt);
    setSelectedId(id);
  } else if (currentIndex.get() >= pageCount()) {
    // The list shrank under the current photo: stay within it.
    setCurrentIndex(std::max(0, pageCount() - 1));
  }
  // Set last, so whoever waits for it finds both images and index ready.
  isInitialized.set(true);
}

std::optional<api::PreviewImageModel> AttachmentGalleryController::currentImage() const {
  const auto& images = activeImages.get();
  const int index = currentIndex.get();
  // Index 0 of an empty list also ends here, so callers need no separate check for emptiness.
  if (index < 0 || index >= int(images.size())) return std::nullopt;
  return images[std::size_t(index)];
}

std::optional<QString> AttachmentGalleryController::currentNote() const {
  const auto image = currentImage();
  return image ? image->note : std::nullopt;
}

void AttachmentGalleryController::setSelectedId(const QString& id) {
  const auto& images = activeImages.get();
  auto it = std::find_if(images.begin(), images.end(), [&](const auto& image) { return image.id == id; });
  // An id not in the list selects the first position.
  setCurrentIndex(it == images.end() ? 0 : int(it - images.begin()));
}

void AttachmentGalleryController::setCurrentIndex(int index) {
  currentIndex.forceSet(index);
  requestDownloadOfCurrent();
}

// Returns false and leaves the index alone on the first page; next() does the same on the last.
bool AttachmentGalleryController::previous() {
  if (currentPage() <= 1) return false;
  setCurrentIndex(currentIndex.get() - 1);
  return true;
}

bool AttachmentGalleryController::next() {
  if (currentPage() >= pageCount()) return false;
  setCurrentIndex(currentIndex.get() + 1);
  return true;
}

// Edits a copy and publishes it once, so watchers never see a half-changed list.
void AttachmentGalleryController::replaceImage(const QString& id, const api::PreviewImageModel& image) {
  auto images = activeImages.get();
  for (auto& existing : images) {
    if (existing.id == id) existing = image;
  }
  activeImages.forceSet(std::move(images));
}

// Returns whether any image is left, also when the id is unknown.
bool AttachmentGalleryController::removeImage(const QString& id) {
  auto images = activeImages.get();
  auto it = std::find_if(images.begin(), images.end(), [&](const auto& image) { return image.id == id; });
  if (it == images.end()) return !images.empty();
  const bool lastShown = currentIndex.get() == int(images.size()) - 1;
  images.erase(it);
  if (images.empty()) {
    activeImages.forceSet(std::move(images));
    return false;
  }
  // Steps back before the shorter list is published, so the index never points past its end. With
  // three images and index 2, the index becomes 1 and then the list shrinks to two.
  if (lastShown) currentIndex.set(currentIndex.get() - 1);
  activeImages.forceSet(std::move(images));
  return true;
}

void AttachmentGalleryController::markCopied(int shownMs) {
  showCopiedCheck.set(true);
  // With this object as the timer's context, the callback is dropped if the controller goes first.
  QTimer::singleShot(shownMs, this, [this] { showCopiedCheck.set(false); });
}

void AttachmentGalleryController::requestDownloadOfCurrent() {
  // The editor's own files are never downloaded.
  if (mode_ == Mode::attaching) return;
  const auto image = currentImage();
  if (!image || image->isLocalFile || !attachments_) return;
  // Started without waiting, so paging does not pause for the download.
  spawn(attachments_->maybeDownloadNow(*image));
}

// Takes the photo to fetch from the caller, so it need not be the current one.
void AttachmentGalleryController::refetchUnreadable(const api::PreviewImageModel& photo) {
  if (photo.isLocalFile || !attachments_) return;
  spawn(attachments_->downloadErroredAttachmentById(photo.id));
}

// Cleans each part on its own, leaving the separators intact: "Oak/Elm", "Lot 12", "Front" and
// "jpg" give "Oak_Elm - Lot 12 - Front.jpg". The extension comes without its dot, which is added
// here.
QString suggestedSaveName(const QString& communityName, const QString& identifier, const QString& categoryLabel,
                          const QString& extension) {
  return sanitized(communityName) + QStringLiteral(" - ") + sanitized(identifier) + QStringLiteral(" - ") +
         sanitized(categoryLabel) + QLatin1Char('.') + sanitized(extension);
}

}  // namespace veltrix
