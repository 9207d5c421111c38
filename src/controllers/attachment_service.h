#pragma once
// The files of note attachments: full images downloaded on demand, every
// thumbnail fetched in the background in ZIP batches, files already on disk
// reconnected to their records, expired and removed files cleaned up, and the
// free space of the storage folder watched. Publishes the progress of its
// downloads, the disk-space state and the pending upload counts.

#include "controllers/background.h"
#include "core/debouncer.h"
#include "core/liveness.h"
#include "core/observable.h"
#include "core/throttler.h"
#include "database/local_enums.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace veltrix {

class FreeSpaceSource;

namespace api {
class JobSiteApi;
class VeltrixApi;
struct PreviewImageModel;
}  // namespace api
namespace db {
class AppDb;
struct JobSiteNoteAttachmentData;
struct UploadCountResults;
}  // namespace db

class AttachmentService : public QObject {
  Q_OBJECT
 public:
  // Measures free space with `freeSpace`, the operating system's by default.
  // Takes the database and the API once, from the service locator; without
  // them it only keeps its counts (a rail shown alone).
  explicit AttachmentService(std::shared_ptr<FreeSpaceSource> freeSpace = nullptr);
  ~AttachmentService() override;

  // Follows the upload counts, and sets back downloads that an exit cut off.
  void onInit();
  void onClose();

  // One download run: queued full images, then thumbnails, then the full
  // images marked pending, then the cleanup. One run at a time; nothing but
  // the free-space measurement while signed out or offline.
  QCoro::Task<> startDownloads();
  // Starts a run without waiting (after a burst of thumbnail resets).
  void startForErroredAttachments();
  // Queues the missing full images of a lot (served first), fetches its
  // missing thumbnails in one request, and starts a run.
  QCoro::Task<> enqueueJobSiteAttachments(QString jobSiteIdExternal);
  // The gallery's current image: downloads it when it is missing.
  QCoro::Task<> maybeDownloadNow(QString attachmentIdExternal, db::AttachmentStatus status);
  QCoro::Task<> maybeDownloadNow(const api::PreviewImageModel& image);
  QCoro::Task<> downloadAttachmentByIdNow(QString attachmentIdExternal);
  // As downloadAttachmentByIdNow, at most once per id in 600 s.
  QCoro::Task<> downloadErroredAttachmentById(QString attachmentIdExternal);
  void handleUploadCounts(const db::UploadCountResults& counts);

  // Measures the free space of the storage folder and sets the two flags.
  // The first failure in the program's life is raised, later ones ignored.
  QCoro::Task<> checkDiskSpace();
  // Requests the thumbnails of the rows as one ZIP answer and writes the
  // entries named by a requested id; returns how many were written.
  QCoro::Task<int> getAndWriteThumbnails(std::vector<db::JobSiteNoteAttachmentData> rows);
  // A thumbnail that failed to display: fetched again by a run 2 s after the
  // last of a burst of resets; once per id in 600 s.
  QCoro::Task<> resetErroredThumbnail(QString attachmentIdExternal);
  // Deletes the files of expired full images and of removed attachments.
  QCoro::Task<> handleRoutineExpireDelete();
  QCoro::Task<> handleFreeSpaceExpireDelete();
  QCoro::Task<> handleExpired();
  QCoro::Task<> handleDeleted();

  // The upload indicator's open popover; closed once no upload is pending.
  void setUploadPopoverContext(QWidget* popover) { uploadPopoverContext_ = popover; }
  QWidget* uploadPopoverContext() const { return uploadPopoverContext_; }

  bool isDownloading() const { return isDownloading_; }
  // A cleanup runs apart from the downloads that started it.
  bool isCleaningUp() const { return cleanupsRunning_ > 0; }
  std::size_t queuedDownloadCount() const;
  // Ids in the order they will be served (last queued first).
  std::vector<QString> queuedDownloadIds() const;

  const std::int64_t lowDiskSpaceBytes = 1073741824;
  const double criticalDiskSpaceBytes = 536870912.0;

  // "Attachments" or "Thumbnails" while a run is in that phase, else "".
  Observable<QString> downloadPhase{QString()};
  Observable<int> downloadTotal{0};
  Observable<int> downloadDone{0};
  Observable<bool> aboveCriticalDiskSpace{true};
  Observable<bool> hasEnoughDiskSpace{true};
  Observable<int> uploadQueuedCount{0};
  Observable<int> uploadRetryCount{0};
  // Pending uploads held back by their note's or lot's given-up creation.
  Observable<int> uploadHeldCount{0};
  // Uploads the service refused, their photos kept for the user's word.
  Observable<int> uploadNotSentCount{0};
  Observable<bool> uploadsPending{false};

 Q_SIGNALS:
  // A file was written anew: views showing it should load it again.
  void fileReplaced(const QString& path);

 private:
  struct Queue;

  // The database and the endpoints taken at construction; an error when absent.
  db::AppDb& database() const;
  api::JobSiteApi jobSiteApi() const;

  QCoro::Task<> downloadQueuedAttachments();
  QCoro::Task<> downloadAttachment(db::JobSiteNoteAttachmentData row);
  QCoro::Task<bool> updateIfExistingAttachmentFile(db::JobSiteNoteAttachmentData row);
  QCoro::Task<> enqueueAllPendingAttachments();
  QCoro::Task<bool> checkQueueForExistingImages();
  QCoro::Task<> checkExistingThumbnails();
  QCoro::Task<> downloadThumbnails();
  // The ids of unavailableThumbnails_ still recent; drops the older ones.
  QSet<QString> recentlyUnavailableThumbnails();
  QCoro::Task<> fetchThumbnailsUnawaited(std::vector<db::JobSiteNoteAttachmentData> rows);
  QCoro::Task<> expireAndDelete();
  void resetProgress(const QString& phase);
  void forgetCachedFile(const QString& path);
  // Whether the id was handled within the last 600 s; marks it when not.
  static bool recentlyHandled(QHash<QString, std::int64_t>& handled, const QString& id);

  // Guarded: a service that outlives its database fails plainly instead of touching what is gone.
  QPointer<db::AppDb> db_;
  api::VeltrixApi* api_;
  std::shared_ptr<FreeSpaceSource> freeSpace_;
  std::unique_ptr<Queue> queue_;
  bool isDownloading_ = false;
  int cleanupsRunning_ = 0;
  bool diskSpaceErrorReported_ = false;
  // Ids with the monotonic time they were tried or reset.
  QHash<QString, std::int64_t> erroredDownloadIds_;
  QHash<QString, std::int64_t> resetThumbnailIds_;
  // Thumbnails asked for that the service did not send, with the time asked.
  QHash<QString, std::int64_t> unavailableThumbnails_;
  Throttler throttler_;
  Debouncer debouncer_;
  Subscription uploadCountSub_;
  // Measures the room left while the disk counts as full.
  QTimer spaceWatch_;
  static constexpr std::chrono::seconds kFullDiskMeasureInterval{30};
  QPointer<QWidget> uploadPopoverContext_;
  // The images and thumbnails being written and the files being deleted on
  // the pool: waited for as the service closes, so none lands after it.
  BackgroundJobs files_;
  // Last, so it is the first to go: a run resumed afterwards touches nothing.
  Liveness liveness_;
};

}  // namespace veltrix
