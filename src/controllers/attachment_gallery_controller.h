#pragma once
// The state of one open attachment gallery: the photos it shows (all photos
// of a lot or of one note, followed in the local database, or the fixed
// attachments of the note editor), the current one, whether the controls
// are shown, and the copy button's check mark. Asks the attachment store for
// a photo that is not on this computer when it becomes current, or again
// when its file is gone, and tells when the store wrote a file anew.

#include "api/extensions.h"
#include "core/observable.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace veltrix {

namespace db {
class AppDb;
}
class AttachmentService;

class AttachmentGalleryController : public QObject {
  Q_OBJECT
 public:
  enum class Mode { lot, note, attaching };

  // Each takes the attachment store that fetches photos not on this
  // computer; none only in tests of photos already on disk.
  // All photos of a lot's notes that are not being deleted.
  static std::unique_ptr<AttachmentGalleryController> forJob(db::AppDb& db, const QString& jobSiteIdExternal,
                                                             const QString& selectedId,
                                                             AttachmentService* attachments = nullptr);
  // The photos of one note.
  static std::unique_ptr<AttachmentGalleryController> forNote(db::AppDb& db, const QString& jobSiteNoteIdExternal,
                                                              const QString& selectedId,
                                                              AttachmentService* attachments = nullptr);
  // The note editor's attachments, fixed.
  static std::unique_ptr<AttachmentGalleryController> forAttaching(std::vector<api::PreviewImageModel> images,
                                                                   const QString& selectedId,
                                                                   AttachmentService* attachments = nullptr);
  ~AttachmentGalleryController() override;

  Mode mode() const { return mode_; }
  Observable<bool> isInitialized{false};
  Observable<std::vector<api::PreviewImageModel>> activeImages;
  Observable<bool> isControlsVisible{true};
  Observable<int> currentIndex{0};
  // False: the copy icon; true: the check mark after a copy.
  Observable<bool> showCopiedCheck{false};

  int currentPage() const { return currentIndex.get() + 1; }
  int pageCount() const { return int(activeImages.get().size()); }
  std::optional<api::PreviewImageModel> currentImage() const;
  std::optional<QString> currentNote() const;

  // Selects the photo with the id, or the first when no photo has it.
  void setSelectedId(const QString& id);
  // Moves by one photo; does nothing at either end. Returns whether it moved.
  bool previous();
  bool next();
  void setCurrentIndex(int index);
  void toggleControls() { isControlsVisible.set(!isControlsVisible.get()); }
  void replaceImage(const QString& id, const api::PreviewImageModel& image);
  // Takes a photo out (attaching mode's delete): keeps the position, or moves
  // back one when the last was shown. Returns false when none is left.
  bool removeImage(const QString& id);
  // Shows the check mark for `shownMs`, then the copy icon again.
  void markCopied(int shownMs = 1000);
  // The photo's downloaded file cannot be read: fetches it again, at most
  // once per photo in ten minutes.
  void refetchUnreadable(const api::PreviewImageModel& photo);

 Q_SIGNALS:
  // The store wrote a photo's file anew: the shown photo is read again.
  void fileReplaced();

 private:
  AttachmentGalleryController(Mode mode, AttachmentService* attachments);
  void receive(const std::vector<api::PreviewImageModel>& images);
  void requestDownloadOfCurrent();

  Mode mode_;
  AttachmentService* attachments_;
  std::optional<QString> initialSelectedId_;
  Subscription imagesSubscription_;
};

// "Oak Ridge - 12 - Cabinets.jpg" with every character that a file name
// cannot hold (separators, reserved and control characters) replaced.
QString suggestedSaveName(const QString& communityName, const QString& identifier, const QString& categoryLabel,
                          const QString& extension = QStringLiteral("jpg"));

}  // namespace veltrix
