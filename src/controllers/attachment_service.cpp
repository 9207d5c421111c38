/*
 * Keeps the photo files on disk in step with the attachment rows: downloads images and thumbnails,
 * matches files already there, and deletes expired or removed ones. A run of startDownloads serves
 * the in-memory queue, then the missing thumbnails, then the rows pending in the database, while
 * photos a user opens are fetched past the queue. The stored status decides what a later run takes
 * up again, so each path ends by writing it. The free-space marks decide whether the queue is
 * served. Code that resumes after a wait checks its liveness token before it touches members, as
 * the service may be gone by then.
 */
#include "controllers/attachment_service.h"

#include "api/api_session.h"
#include "api/extensions.h"
#include "api/http_client_error.h"
#include "api/job_site_api.h"
#include "api/network_failure.h"
#include "api/veltrix_api.h"
#include "controllers/attachment_files.h"
#include "controllers/background.h"
#include "controllers/local_state.h"
#include "controllers/sync_batches.h"
#include "controllers/thumbnail_archive.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/disk_full.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "database/app_paths.h"
#include "platform/free_space.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmapCache>
#include <QTimer>

#include <chrono>
#include <list>
#include <optional>
#include <stdexcept>
#include <utility>

namespace veltrix {

namespace {

using namespace std::chrono_literals;
using db::AttachmentStatus;

// Ten minutes, used by recentlyHandled for retries of failed images and for resets of broken
// thumbnails alike.
constexpr std::int64_t kRetryWindowMillis = 600'000;
// Both the page size of the walk in downloadThumbnails and the largest number of ids it sends in
// one request.
constexpr std::int64_t kThumbnailBatch = 50;
// How long a thumbnail the service did not send is left out of background fetches.
constexpr std::int64_t kUnavailableThumbnailMillis = 30 * 60 * 1000;
// The names the downloads go by among the places that found the disk full.
const QString kDownloadRunPlace = QStringLiteral("Attachment downloads");
const QString kThumbnailPlace = QStringLiteral("Thumbnail download");
const QString kDownloadPlace = QStringLiteral("Attachment download");
// The most rows one pass of checkExistingThumbnails reads; missing thumbnails beyond it are left
// to the download.
constexpr std::int64_t kReconnectionReads = 250000;

// A thumbnail the background fetch still has to get.
const std::vector<AttachmentStatus> kMissingThumbnail{AttachmentStatus::unknown, AttachmentStatus::downloadPending,
                                                      AttachmentStatus::downloadInProgress};
// A file a user may ask for.
const std::vector<AttachmentStatus> kDownloadable{AttachmentStatus::unknown, AttachmentStatus::doNotSync,
                                                  AttachmentStatus::downloadPending, AttachmentStatus::failed};

bool isDownloadable(AttachmentStatus status) {
  return std::find(kDownloadable.begin(), kDownloadable.end(), status) != kDownloadable.end();
}

bool isOnline() { return locator().get<LocalState>().isOnline.get(); }

// Takes the command by value so that it lives in this coroutine's frame until the run ends, also
// when the task is spawned and the caller has moved on.
QCoro::Task<> runCommand(db::Command command) {
  auto running = command.run();
  co_await std::move(running);
}

// The file paths of a row; none when the service's ids or extension cannot
// name a file safely (no file is ever written for such a row).
std::optional<QString> imagePathOf(const QString& lot, const QString& note, const QString& attachment,
                                   const QString& extension) {
  try {
    return db::getImagePath(lot, note, attachment, extension);
  } catch (const db::UnsafePathError& e) {
    qCWarning(logSync) << "Attachment with an unusable file name:" << e.what();
    return std::nullopt;
  }
}

std::optional<QString> imagePathOf(const db::JobSiteNoteAttachmentData& row) {
  return imagePathOf(row.jobSiteIdExternal, row.jobSiteNoteIdExternal, row.jobSiteNoteAttachmentIdExternal,
                     row.fileExtension);
}

std::optional<QString> thumbnailPathOf(const QString& lot, const QString& note, const QString& attachment) {
  try {
    return db::getThumbnailPath(lot, note, attachment);
  } catch (const db::UnsafePathError& e) {
    qCWarning(logSync) << "Thumbnail with an unusable file name:" << e.what();
    return std::nullopt;
  }
}

std::optional<QString> thumbnailPathOf(const db::JobSiteNoteAttachmentData& row) {
  return thumbnailPathOf(row.jobSiteIdExternal, row.jobSiteNoteIdExternal, row.jobSiteNoteAttachmentIdExternal);
}

// An empty file counts as missing, so it is downloaded again and not shown as a finished photo.
bool isNonZeroFileExisting(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() && info.size() > 0;
}

// Deleted, or not there to begin with.
bool removeFileOrMissing(const QString& path) {
  const QFileInfo info(path);
  // exists() follows links and reports a dangling one as missing, so the link itself is asked
  // about too and still gets removed.
  if (!info.exists() && !info.isSymLink()) return true;
  // A failed removal still counts when the file has gone in the meantime, since only its absence
  // matters to the caller.
  return QFile::remove(path) || !QFileInfo(path).exists();
}

// The ids of the rows whose file, as `pathOf` names it, exists with content.
// Paths are made and files looked at on the thread pool, and the rows are let
// go there: after a first sync they number hundreds of thousands.
using PathOf = std::optional<QString> (*)(const db::JobSiteNoteAttachmentData&);

QCoro::Task<std::vector<QString>> idsWithFiles(std::vector<db::JobSiteNoteAttachmentData> rows, PathOf pathOf) {
  // The rows sit behind a shared pointer so that the background function can be copied without
  // copying them; its reset before returning frees them on the pool thread.
  auto owned = std::make_shared<std::vector<db::JobSiteNoteAttachmentData>>(std::move(rows));
  return computeInBackground<std::vector<QString>>([owned, pathOf]() mutable {
    std::vector<QString> found;
    for (const auto& row : *owned)
      if (auto path = pathOf(row); path && isNonZeroFileExisting(*path))
        found.push_back(row.jobSiteNoteAttachmentIdExternal);
    owned.reset();
    return found;
  });
}

}  // namespace

// Full images waiting for download, in insertion order; served last first.
struct AttachmentService::Queue {
  using Rows = std::list<db::JobSiteNoteAttachmentData>;
  // List iterators stay valid while other entries come and go, which is what lets byId point
  // straight at the rows. Both containers must change together, or an id would lead to an erased
  // row.
  Rows rows;
  QHash<QString, Rows::iterator> byId;

  bool empty() const { return rows.empty(); }
  std::size_t size() const { return rows.size(); }
  void clear() {
    rows.clear();
    byId.clear();
  }
  // A new id goes to the end; a queued id keeps its place and takes the row.
  void put(const db::JobSiteNoteAttachmentData& row) {
    if (auto it = byId.find(row.jobSiteNoteAttachmentIdExternal); it != byId.end()) {
      **it = row;
      return;
    }
    append(row);
  }
  // The id goes to the end whether or not it was queued.
  void moveToEnd(const db::JobSiteNoteAttachmentData& row) {
    // Being last means being served next. The row passed in must not be a reference into this
    // queue, because its entry is erased before it is appended.
    remove(row.jobSiteNoteAttachmentIdExternal);
    append(row);
  }
  void remove(const QString& id) {
    // The entry is looked up before the row is erased and then dropped through its iterator, so
    // the id is no longer read once the row is gone.
    if (auto it = byId.find(id); it != byId.end()) {
      rows.erase(*it);
      byId.erase(it);
    }
  }
  // Needs a queue that is not empty. The row is moved out before its node is popped, and its id is
  // then read from the moved-to copy.
  db::JobSiteNoteAttachmentData takeLast() {
    db::JobSiteNoteAttachmentData row = std::move(rows.back());
    rows.pop_back();
    byId.remove(row.jobSiteNoteAttachmentIdExternal);
    return row;
  }

 private:
  void append(const db::JobSiteNoteAttachmentData& row) {
    rows.push_back(row);
    byId.insert(row.jobSiteNoteAttachmentIdExternal, std::prev(rows.end()));
  }
};

AttachmentService::AttachmentService(std::shared_ptr<FreeSpaceSource> freeSpace)
    : db_(locator().find<db::AppDb>()),
      api_(locator().find<api::VeltrixApi>()),
      freeSpace_(freeSpace ? std::move(freeSpace) : std::make_shared<SystemFreeSpace>()),
      queue_(std::make_unique<Queue>()) {
  // While work finds the disk full, its room is measured now and then: once
  // it rises above the critical mark again, the disk no longer counts as
  // full anywhere (the rail and every disk-full line end together).
  spaceWatch_.setInterval(kFullDiskMeasureInterval);
  // A measurement sets aboveCriticalDiskSpace, whose watcher below reports the returned space; the
  // notices then signal that the disk is no longer full, and that stops this timer.
  connect(&spaceWatch_, &QTimer::timeout, this, [this] { spawn(checkDiskSpace()); });
  connect(&DiskFullNotices::instance(), &DiskFullNotices::fullChanged, this, [this](bool full) {
    if (!full) {
      spaceWatch_.stop();
      return;
    }
    spaceWatch_.start();
    // Measures at once as well, without waiting for the first interval to pass.
    spawn(checkDiskSpace());
  });
  aboveCriticalDiskSpace.watch(this, [](const bool& above) {
    if (above) DiskFullNotices::instance().spaceReturned();
  });
}

// The locator may have had no database when the service was made; that is only an error here, at
// the first use.
db::AppDb& AttachmentService::database() const {
  if (!db_) throw std::logic_error("the attachment service has no database");
  return *db_;
}

api::JobSiteApi AttachmentService::jobSiteApi() const {
  if (!api_) throw std::logic_error("the attachment service has no API");
  return api_->getJobSiteApi();
}

// Defined here because the unique pointer to Queue needs the complete type to destroy it, and the
// type is known only in this file.
AttachmentService::~AttachmentService() = default;

// Resets interrupted downloads and starts following the upload counts. Only the image status is
// reset: a thumbnail left in progress is still in kMissingThumbnail, so the next run fetches it
// anyway.
void AttachmentService::onInit() {
  auto& db = database();
  // A download cut off by the end of the program would otherwise stay "in
  // progress" for ever, which nothing downloads again.
  spawn(runCommand(db::Command::fromSql(
      &db,
      QStringLiteral("UPDATE JobSiteNoteAttachment SET attachment_status = 1, cache_expires_at = NULL "
                     "WHERE attachment_status = 3"),
      {}, {{QStringLiteral("JobSiteNoteAttachment"), db::UpdateKind::Update}})));
  uploadCountSub_ = db.getUploadCounts().watchSingleOrNull([this](const std::optional<db::UploadCountResults>& row) {
    if (row) handleUploadCounts(*row);
  });
}

// Ends the upload count subscription first, then blocks until the file work already handed out has
// finished, so no write or deletion is cut off halfway.
void AttachmentService::onClose() {
  uploadCountSub_.reset();
  files_.waitForAll();
}

std::size_t AttachmentService::queuedDownloadCount() const { return queue_->size(); }

// Lists the ids in the order they will be served: rows queued as a, b, c come back as c, b, a.
std::vector<QString> AttachmentService::queuedDownloadIds() const {
  std::vector<QString> ids;
  for (auto it = queue_->rows.rbegin(); it != queue_->rows.rend(); ++it)
    ids.push_back(it->jobSiteNoteAttachmentIdExternal);
  return ids;
}

void AttachmentService::resetProgress(const QString& phase) {
  downloadDone.set(0);
  downloadTotal.set(0);
  downloadPhase.set(phase);
}

// A file written anew keeps its path, and the pixmap cache is keyed by that path. The old picture
// is dropped before the signal, so a listener that reads the photo again gets the new file.
void AttachmentService::forgetCachedFile(const QString& path) {
  QPixmapCache::remove(path);
  Q_EMIT fileReplaced(path);
}

// Tells whether the id was handled within the window, and records it when it was not. A refused
// call does not extend the window: after one at 0, a call at 599,999 ms is refused and one at
// 600,000 ms passes and starts a new window. The clock is monotonic, so a change of the system
// time has no effect.
bool AttachmentService::recentlyHandled(QHash<QString, std::int64_t>& handled, const QString& id) {
  const std::int64_t now = Clock::current().monotonicMillis();
  if (auto it = handled.find(id); it != handled.end() && now - *it < kRetryWindowMillis) return true;
  handled.insert(id, now);
  return false;
}

// --- runs

QCoro::Task<> AttachmentService::startDownloads() {
  const LivenessToken alive = liveness_.token();
  auto measuring = checkDiskSpace();
  co_await std::move(measuring);
  // Checked only after the measurement, with no wait between the test and the set, so of several
  // calls that measured side by side just one goes on. An error from measuring leaves before the
  // flag is set.
  if (!alive || isDownloading_) co_return;
  isDownloading_ = true;
  if (!api::isSignedIn() || !isOnline()) {
    resetProgress({});
    isDownloading_ = false;
    co_return;
  }
  std::exception_ptr failure;
  try {
    // What is already queued goes first, ahead of the long thumbnail walk and of the rows still to
    // be read from the database.
    resetProgress(QStringLiteral("Attachments"));
    auto queued = downloadQueuedAttachments();
    co_await std::move(queued);
    if (!alive) co_return;

    resetProgress(QStringLiteral("Thumbnails"));
    // Files already on disk are matched before anything is requested, so the walk that follows
    // asks only for thumbnails that are really absent.
    auto reconnecting = checkExistingThumbnails();
    co_await std::move(reconnecting);
    if (!alive) co_return;
    auto fetching = downloadThumbnails();
    co_await std::move(fetching);
    if (!alive) co_return;

    resetProgress(QStringLiteral("Attachments"));
    // Second round for images: the pending rows join the queue, those whose files exist are taken
    // out in bulk, and the rest are downloaded.
    auto enqueuing = enqueueAllPendingAttachments();
    co_await std::move(enqueuing);
    if (!alive) co_return;
    auto reconnectingImages = checkQueueForExistingImages();
    co_await std::move(reconnectingImages);
    if (!alive) co_return;
    auto pending = downloadQueuedAttachments();
    co_await std::move(pending);
    if (!alive) co_return;

    if (!hasEnoughDiskSpace.get())
      throttler_.throttle(QStringLiteral("handleFreeSpaceExpireDelete"), 1800s,
                          [this] { spawn(handleFreeSpaceExpireDelete()); });
    // Separate keys keep the two intervals apart: half an hour when space is short, three hours
    // otherwise. A run that failed or was cut off does not get here, but one whose queue was
    // dropped for lack of space does.
    throttler_.throttle(QStringLiteral("handleRoutineExpireDelete"), 10800s,
                        [this] { spawn(handleRoutineExpireDelete()); });
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive) co_return;
  resetProgress({});
  // Cleared before a failure is passed on; otherwise one failed run would block all later ones.
  isDownloading_ = false;
  // A full disk ends the run: what is missing stays missing, to be fetched
  // by a later run once there is room.
  if (isDiskFull(failure)) {
    DiskFullNotices::instance().post(kDownloadRunPlace, failure);
    co_return;
  }
  if (failure) std::rethrow_exception(failure);
  DiskFullNotices::instance().recovered(kDownloadRunPlace);
}

void AttachmentService::startForErroredAttachments() { spawn(startDownloads()); }

QCoro::Task<> AttachmentService::downloadQueuedAttachments() {
  const LivenessToken alive = liveness_.token();
  if (queue_->empty()) co_return;
  int served = 0;
  downloadTotal.set(int(queue_->size()));
  while (!queue_->empty()) {
    // Dropping the queue loses no pending download: those rows keep their status in the database,
    // and enqueueAllPendingAttachments brings them back in a later run.
    if (!hasEnoughDiskSpace.get()) {
      queue_->clear();
      co_return;
    }
    // Measured again during the loop, at most every five seconds, because the downloads themselves
    // use up the space.
    throttler_.throttle(QStringLiteral("checkDiskSpace"), 5s, [this] { spawn(checkDiskSpace()); });
    db::JobSiteNoteAttachmentData row = queue_->takeLast();
    auto reconnecting = updateIfExistingAttachmentFile(row);
    const bool reconnected = co_await std::move(reconnecting);
    if (!alive) co_return;
    if (!reconnected) {
      auto downloading = downloadAttachment(std::move(row));
      co_await std::move(downloading);
      if (!alive) co_return;
    }
    // Entries queued meanwhile are served by this loop and count in the total.
    ++served;
    // With three queued, one served and two added meanwhile, four are left and the total becomes
    // 5, so the progress never shows more done than there is to do.
    downloadTotal.set(served + int(queue_->size()));
    downloadDone.set(served);
  }
}

QCoro::Task<> AttachmentService::downloadAttachment(db::JobSiteNoteAttachmentData row) {
  const LivenessToken alive = liveness_.token();
  auto& db = database();
  const QString id = row.jobSiteNoteAttachmentIdExternal;
  // Kept so that a lost connection or a full disk can put the row back as it was before the
  // attempt.
  const AttachmentStatus previous = row.attachmentStatus;
  const std::optional<QString> path = imagePathOf(row);
  if (!path) {
    auto refusing = runCommand(db.setAttachmentStatus(id, AttachmentStatus::failed));
    co_await std::move(refusing);
    co_return;
  }
  // Not awaited, so the request need not wait for this write. If the program ends before the
  // outcome is stored, onInit finds the row in progress and resets it.
  spawn(runCommand(db.setAttachmentStatus(id, AttachmentStatus::downloadInProgress)));
  // Failure is the starting assumption: an empty answer or an unexpected error simply leaves it,
  // and only a written file turns it into complete.
  AttachmentStatus outcome = AttachmentStatus::failed;
  std::exception_ptr diskFull;
  try {
    auto endpoint = jobSiteApi();
    auto requesting = endpoint.getNoteAttachment(id);
    const auto answer = co_await std::move(requesting);
    if (!alive) co_return;
    if (answer.data && !answer.data->isEmpty()) {
      // The path and the bytes are copied into the job, so the writing thread does not depend on
      // this coroutine's frame.
      auto writing = files_.run([target = *path, bytes = *answer.data] { writeFileReplacing(target, bytes); });
      co_await std::move(writing);
      if (!alive) co_return;
      forgetCachedFile(*path);
      outcome = AttachmentStatus::downloadComplete;
    } else {
      // Nothing to show and nothing to expire: a user may try again.
      qCWarning(logSync) << "Attachment download brought no data:" << id;
    }
  } catch (const api::HttpClientError& error) {
    // A connection problem restores the old status, so a pending image is tried again by a later
    // run. Any other HTTP error marks it failed, which takes it out of the automatic runs until a
    // user asks for it.
    outcome = api::isNetworkFailure(error) ? previous : AttachmentStatus::failed;
  } catch (const DiskFullError&) {
    // Not the image's fault: it stays as it was, and the run stops.
    outcome = previous;
    diskFull = std::current_exception();
  } catch (const std::exception& error) {
    qCWarning(logSync) << "Attachment download failed:" << id << error.what();
  }
  if (!alive) co_return;
  // Stored before the disk-full error is passed on; otherwise the row would stay in progress when
  // the run stops.
  auto storing = runCommand(database().setAttachmentStatus(id, outcome));
  co_await std::move(storing);
  if (diskFull) std::rethrow_exception(diskFull);
}

// Returns true when the image is already on disk and its row now says so, which saves the request.
// Any error counts as no, and the caller then downloads the image.
QCoro::Task<bool> AttachmentService::updateIfExistingAttachmentFile(db::JobSiteNoteAttachmentData row) {
  try {
    const std::optional<QString> path = imagePathOf(row);
    if (!path || !isNonZeroFileExisting(*path)) co_return false;
    auto storing = runCommand(
        database().setAttachmentStatus(row.jobSiteNoteAttachmentIdExternal, AttachmentStatus::downloadComplete));
    co_await std::move(storing);
    co_return true;
  } catch (const std::exception&) {
    co_return false;
  }
}

QCoro::Task<> AttachmentService::enqueueAllPendingAttachments() {
  const LivenessToken alive = liveness_.token();
  auto& db = database();
  spawn(runCommand(db.setUnknownAttachmentStatusDesktop()));
  auto reading = db.getAttachmentsByStatus({AttachmentStatus::downloadPending}).get();
  const auto rows = co_await std::move(reading);
  if (!alive) co_return;
  // put leaves an already queued id in its place and only refreshes its row, so photos a user
  // asked for meanwhile keep their turn.
  for (const auto& row : rows) queue_->put(row);
}

// Takes images that already exist out of the queue. An error is logged and not passed on, since
// downloadQueuedAttachments checks each file once more before requesting it.
QCoro::Task<bool> AttachmentService::checkQueueForExistingImages() {
  const LivenessToken alive = liveness_.token();
  if (queue_->empty()) co_return true;
  try {
    // imagePathOf is overloaded; the declared pointer type selects the version that takes a row.
    PathOf imagePath = &imagePathOf;
    // Works on a copy, because the queue may change while the files are being looked at.
    auto looking = idsWithFiles({queue_->rows.begin(), queue_->rows.end()}, imagePath);
    const std::vector<QString> found = co_await std::move(looking);
    if (!alive || found.empty()) co_return true;
    for (const auto& slice : sync::slices(found)) {
      auto storing = runCommand(database().setMultipleAttachmentStatus(slice, AttachmentStatus::downloadComplete));
      co_await std::move(storing);
      if (!alive) co_return true;
      // An id leaves the queue only once its status is stored, so a failed write leaves the image
      // queued.
      for (const auto& id : slice) queue_->remove(id);
    }
    qCDebug(logSync).noquote() << "Reconnected existing images: " + QString::number(found.size());
  } catch (const std::exception& error) {
    logFailure(logSync, "Reconnecting images stopped", std::current_exception());
  }
  co_return true;
}

// --- thumbnails

QCoro::Task<> AttachmentService::checkExistingThumbnails() {
  const LivenessToken alive = liveness_.token();
  try {
    auto reading = database().getAttachmentByThumbnailStatus(kReconnectionReads, kMissingThumbnail).get();
    auto rows = co_await std::move(reading);
    if (!alive || rows.empty()) co_return;
    PathOf thumbnailPath = &thumbnailPathOf;
    auto looking = idsWithFiles(std::move(rows), thumbnailPath);
    const std::vector<QString> found = co_await std::move(looking);
    if (!alive || found.empty()) co_return;
    // Each slice is a command of its own, so slices already stored stay stored when the pass stops
    // early.
    for (const auto& slice : sync::slices(found)) {
      auto storing = runCommand(database().setMultipleThumbnailStatus(slice, AttachmentStatus::downloadComplete));
      co_await std::move(storing);
      if (!alive) co_return;
    }
    qCDebug(logSync).noquote() << "Reconnected existing thumbnails: " + QString::number(found.size());
  } catch (const std::exception& error) {
    logFailure(logSync, "Reconnecting thumbnails stopped", std::current_exception());
  }
}

QCoro::Task<> AttachmentService::downloadThumbnails() {
  const LivenessToken alive = liveness_.token();
  auto counting = database().getThumbnailCountByStatus(kMissingThumbnail).getSingle();
  const std::int64_t missing = co_await std::move(counting);
  if (!alive) co_return;
  // Counts the skipped ids too, so the done count may end below the total.
  downloadTotal.set(int(missing));
  if (missing == 0) co_return;
  // One walk along the ids, each row read once: ids the service lately did
  // not have are passed over, so a batch it has nothing for never comes back
  // first and hides the ones behind it.
  const QSet<QString> skipped = recentlyUnavailableThumbnails();
  QString after;
  while (true) {
    auto reading = database().getAttachmentByThumbnailStatus(kThumbnailBatch, kMissingThumbnail, after).get();
    auto rows = co_await std::move(reading);
    if (!alive || rows.empty()) co_return;
    // Taken from the unfiltered page and before the filter, so that a page made up only of skipped
    // ids still moves the walk on; otherwise the same page would be read for ever. With 120
    // missing rows the pages hold 50, 50 and 20, and an empty one ends the walk.
    after = rows.back().jobSiteNoteAttachmentIdExternal;
    std::vector<db::JobSiteNoteAttachmentData> batch;
    for (auto& row : rows) {
      if (!skipped.contains(row.jobSiteNoteAttachmentIdExternal)) batch.push_back(std::move(row));
    }
    if (batch.empty()) continue;
    // Passes a copy, because the batch is needed afterwards to remember its ids. If the fetch
    // throws, they are not remembered and the next run asks for them again.
    auto fetching = getAndWriteThumbnails(batch);
    const int written = co_await std::move(fetching);
    if (!alive) co_return;
    downloadDone.set(downloadDone.get() + written);
    // Written ones leave the missing list; the rest are remembered.
    const std::int64_t now = Clock::current().monotonicMillis();
    for (const auto& row : batch) unavailableThumbnails_.insert(row.jobSiteNoteAttachmentIdExternal, now);
  }
}

QSet<QString> AttachmentService::recentlyUnavailableThumbnails() {
  const std::int64_t now = Clock::current().monotonicMillis();
  QSet<QString> ids;
  for (auto it = unavailableThumbnails_.begin(); it != unavailableThumbnails_.end();) {
    // Entries are dropped from 1,800,000 ms on, which also keeps the map from growing. The
    // iterator advances only in the other branch, as erase already returns the next entry.
    if (now - it.value() >= kUnavailableThumbnailMillis) {
      it = unavailableThumbnails_.erase(it);
    } else {
      ids.insert(it.key());
      ++it;
    }
  }
  return ids;
}

// Fetches the given thumbnails in one request and returns how many were written. Ids missing from
// the answer keep their status and so stay in the missing list; request and disk errors go to the
// caller.
QCoro::Task<int> AttachmentService::getAndWriteThumbnails(std::vector<db::JobSiteNoteAttachmentData> rows) {
  const LivenessToken alive = liveness_.token();
  QStringList ids;
  QHash<QString, QString> pathById;
  std::vector<QString> unusable;
  for (const auto& row : rows) {
    const QString& id = row.jobSiteNoteAttachmentIdExternal;
    // A repeated id is requested once.
    if (pathById.contains(id)) continue;
    if (auto path = thumbnailPathOf(row)) {
      ids.append(id);
      pathById.insert(id, *path);
    } else {
      unusable.push_back(id);
    }
  }
  // Never requested again by the background fetch.
  if (!unusable.empty()) {
    auto refusing = runCommand(database().setMultipleThumbnailStatus(unusable, AttachmentStatus::failed));
    co_await std::move(refusing);
    if (!alive) co_return 0;
  }
  if (ids.isEmpty()) co_return 0;

  auto endpoint = jobSiteApi();
  auto requesting = endpoint.getNoteThumbnails(ids);
  const auto answer = co_await std::move(requesting);
  if (!alive || !answer.data || answer.data->isEmpty()) co_return 0;

  // The archive is unpacked on a worker, with pathById deciding where each entry goes. Only the
  // ids it reports as written are marked complete below.
  auto unpacking = files_.compute<std::vector<QString>>(
      [archive = *answer.data, pathById] { return writeThumbnailEntries(archive, pathById); });
  const std::vector<QString> written = co_await std::move(unpacking);
  if (!alive) co_return 0;
  for (const auto& id : written) forgetCachedFile(pathById.value(id));
  if (!written.empty()) {
    auto storing = runCommand(database().setMultipleThumbnailStatus(written, AttachmentStatus::downloadComplete));
    co_await std::move(storing);
  }
  co_return int(written.size());
}

// Takes the rows by value because it is spawned and outlives the caller's list. Only a full disk
// is handled here, as a notice under its own place; other errors go on to whoever runs the task.
QCoro::Task<> AttachmentService::fetchThumbnailsUnawaited(std::vector<db::JobSiteNoteAttachmentData> rows) {
  try {
    auto fetching = getAndWriteThumbnails(std::move(rows));
    co_await std::move(fetching);
    DiskFullNotices::instance().recovered(kThumbnailPlace);
  } catch (const DiskFullError&) {
    DiskFullNotices::instance().post(kThumbnailPlace, std::current_exception());
  }
}

QCoro::Task<> AttachmentService::resetErroredThumbnail(QString attachmentIdExternal) {
  // Recorded before the reset, so a thumbnail that breaks again and again starts at most one run
  // in ten minutes, even when the write below fails.
  if (recentlyHandled(resetThumbnailIds_, attachmentIdExternal)) co_return;
  // Without this, the next walk would pass the thumbnail over as recently unavailable.
  unavailableThumbnails_.remove(attachmentIdExternal);
  const LivenessToken alive = liveness_.token();
  try {
    auto resetting =
        runCommand(database().setMultipleThumbnailStatus({attachmentIdExternal}, AttachmentStatus::unknown));
    co_await std::move(resetting);
  } catch (const std::exception& error) {
    qCWarning(logSync) << "Cannot reset a thumbnail:" << error.what();
    co_return;
  }
  if (!alive) co_return;
  // Several broken thumbnails shown together lead to one run, started once two seconds have passed
  // without another.
  debouncer_.debounce(QStringLiteral("startForErroredAttachments"), 2000ms, [this] { startForErroredAttachments(); });
}

// --- on demand

QCoro::Task<> AttachmentService::enqueueJobSiteAttachments(QString jobSiteIdExternal) {
  const LivenessToken alive = liveness_.token();
  auto reading = database().getPendingAttachmentsForJobSite(jobSiteIdExternal, kDownloadable).get();
  const auto rows = co_await std::move(reading);
  if (!alive || rows.empty()) co_return;
  std::vector<db::JobSiteNoteAttachmentData> thumbnails;
  for (const auto& row : rows) {
    if (isDownloadable(row.attachmentStatus)) queue_->moveToEnd(row);
    if (isDownloadable(row.thumbnailStatus)) thumbnails.push_back(row);
  }
  // All of the lot's thumbnails go into a single request, not in the batches of the background
  // walk.
  if (!thumbnails.empty()) spawn(fetchThumbnailsUnawaited(std::move(thumbnails)));
  // If a run is already going, this call ends early; a run still serving the queue picks the moved
  // rows up next.
  spawn(startDownloads());
}

QCoro::Task<> AttachmentService::maybeDownloadNow(QString attachmentIdExternal, AttachmentStatus status) {
  switch (status) {
    // Only a failed image goes through the ten-minute window, so opening it repeatedly does not
    // repeat the request each time. The other downloadable states are fetched at once.
    case AttachmentStatus::failed: {
      auto retrying = downloadErroredAttachmentById(attachmentIdExternal);
      co_await std::move(retrying);
      break;
    }
    case AttachmentStatus::unknown:
    case AttachmentStatus::doNotSync:
    case AttachmentStatus::downloadPending: {
      auto downloading = downloadAttachmentByIdNow(attachmentIdExternal);
      co_await std::move(downloading);
      break;
    }
    case AttachmentStatus::downloadInProgress:
    case AttachmentStatus::downloadComplete:
    case AttachmentStatus::deleted:
      break;
  }
}

// The id and the status are copied into the other overload's own parameters, so the image need not
// outlive this call.
QCoro::Task<> AttachmentService::maybeDownloadNow(const api::PreviewImageModel& image) {
  return maybeDownloadNow(image.id, image.attachmentStatus);
}

// Fetches one image past the queue, independent of a running download. The row is read afresh for
// its current status and path parts; an id without a row does nothing.
QCoro::Task<> AttachmentService::downloadAttachmentByIdNow(QString attachmentIdExternal) {
  const LivenessToken alive = liveness_.token();
  auto reading = database()
                     .jobSiteNoteAttachment()
                     .select(QStringLiteral("job_site_note_attachment_id_external = ?1"), {attachmentIdExternal})
                     .getSingleOrNull();
  auto row = co_await std::move(reading);
  if (!alive || !row) co_return;
  try {
    auto downloading = downloadAttachment(std::move(*row));
    co_await std::move(downloading);
    DiskFullNotices::instance().recovered(kDownloadPlace);
  } catch (const DiskFullError&) {
    DiskFullNotices::instance().post(kDownloadPlace, std::current_exception());
  }
}

QCoro::Task<> AttachmentService::downloadErroredAttachmentById(QString attachmentIdExternal) {
  if (recentlyHandled(erroredDownloadIds_, attachmentIdExternal)) co_return;
  auto downloading = downloadAttachmentByIdNow(attachmentIdExternal);
  co_await std::move(downloading);
}

// --- uploads

void AttachmentService::handleUploadCounts(const db::UploadCountResults& counts) {
  // Photos that were refused are not pending: with one not sent and nothing else counted,
  // uploadsPending is false, yet the popover stays open.
  const bool pending = counts.countQueued > 0 || counts.countRetry > 0 || counts.countHeld > 0;
  uploadQueuedCount.set(int(counts.countQueued));
  uploadRetryCount.set(int(counts.countRetry));
  uploadHeldCount.set(int(counts.countHeld));
  uploadNotSentCount.set(int(counts.countNotSent));
  uploadsPending.set(pending);
  // A refused photo keeps the popover open too: it says so until the user chooses.
  if (pending || counts.countNotSent > 0) return;
  // Leaves the finished state visible for two seconds. Being bound to this object, the timer does
  // not fire after the service is gone.
  QTimer::singleShot(2000ms, Qt::PreciseTimer, this, [this] {
    // Uploads queued or refused meanwhile keep a popover opened meanwhile.
    if (uploadsPending.get() || uploadNotSentCount.get() > 0) return;
    // The pointer is cleared before the close, so code run by closing already finds no popover. It
    // is null as well when the widget was destroyed meanwhile.
    QPointer<QWidget> popover = std::exchange(uploadPopoverContext_, nullptr);
    if (popover) popover->close();
  });
}

// --- disk space and cleanup

QCoro::Task<> AttachmentService::checkDiskSpace() {
  const LivenessToken alive = liveness_.token();
  try {
    auto measuring = freeSpace_->freeBytes(db::AppPaths::storage());
    const std::int64_t freeBytes = co_await std::move(measuring);
    if (!alive) co_return;
    hasEnoughDiskSpace.set(freeBytes > lowDiskSpaceBytes);
    aboveCriticalDiskSpace.set(double(freeBytes) > criticalDiskSpaceBytes);
  } catch (...) {
    // Only the first failure is passed on. Timers and download loops measure again and again, and
    // each would otherwise report the same error.
    if (alive && !diskSpaceErrorReported_) {
      diskSpaceErrorReported_ = true;
      throw;
    }
  }
}

QCoro::Task<> AttachmentService::expireAndDelete() {
  const LivenessToken alive = liveness_.token();
  // A count and not a flag, because the routine and the free-space cleanup have separate throttles
  // and can overlap.
  ++cleanupsRunning_;
  std::exception_ptr failure;
  try {
    // An error while expiring skips the removed attachments this time; their rows stay for the
    // next cleanup.
    auto expiring = handleExpired();
    co_await std::move(expiring);
    if (!alive) co_return;
    auto deleting = handleDeleted();
    co_await std::move(deleting);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive) co_return;
  --cleanupsRunning_;
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> AttachmentService::handleRoutineExpireDelete() { return expireAndDelete(); }

QCoro::Task<> AttachmentService::handleFreeSpaceExpireDelete() { return expireAndDelete(); }

// Deletes the image files whose cache time has run out and records them as removed from the cache.
// Thumbnails stay, so the photos can still be shown small.
QCoro::Task<> AttachmentService::handleExpired() {
  const LivenessToken alive = liveness_.token();
  auto reading = database().getExpiredCacheAttachments().get();
  auto rows = std::make_shared<std::vector<db::JobSiteNoteAttachmentData>>(co_await std::move(reading));
  if (!alive) co_return;
  // A file that cannot be deleted keeps its attachment expired, to be tried
  // again by the next cleanup. A row without a usable path never had a file.
  auto deleting = files_.compute<std::vector<QString>>([rows = std::move(rows)]() mutable {
    std::vector<QString> removed;
    for (const auto& row : *rows) {
      const std::optional<QString> path = imagePathOf(row);
      // A file that is already gone counts as removed, so a cleanup cut off before its rows were
      // stored can simply be repeated.
      if (!path || removeFileOrMissing(*path)) removed.push_back(row.jobSiteNoteAttachmentIdExternal);
    }
    rows.reset();
    return removed;
  });
  const std::vector<QString> removed = co_await std::move(deleting);
  if (!alive) co_return;
  auto storing = runCommand(database().setAttachmentsCacheRemoved(removed));
  co_await std::move(storing);
}

// Works through the table of removed attachments: files first, rows after. In the other order, an
// interruption would leave files that no row points to.
QCoro::Task<> AttachmentService::handleDeleted() {
  const LivenessToken alive = liveness_.token();
  auto reading = database().removedAttachment().select().get();
  auto rows = std::make_shared<std::vector<db::RemovedAttachmentData>>(co_await std::move(reading));
  if (!alive || rows->empty()) co_return;
  // The thumbnail goes with the image. A row stays while one of its files
  // could not be deleted, so the next cleanup tries again.
  auto deleting = files_.compute<std::vector<QString>>([rows = std::move(rows)]() mutable {
    std::vector<QString> done;
    for (const auto& row : *rows) {
      const QString& id = row.jobSiteNoteAttachmentIdExternal;
      const auto image = imagePathOf(row.jobSiteIdExternal, row.jobSiteNoteIdExternal, id, row.fileExtension);
      const auto thumbnail = thumbnailPathOf(row.jobSiteIdExternal, row.jobSiteNoteIdExternal, id);
      // Both removals run before the results are combined, so an image that cannot be deleted does
      // not keep its thumbnail from being tried.
      const bool imageGone = !image || removeFileOrMissing(*image);
      const bool thumbnailGone = !thumbnail || removeFileOrMissing(*thumbnail);
      if (imageGone && thumbnailGone) done.push_back(id);
      // A deleted lot's folders go with its last photo; rmdir leaves a
      // folder that still holds anything.
      for (const auto& path : {image, thumbnail})
        if (path) QDir().rmdir(QFileInfo(*path).absolutePath());
    }
    rows.reset();
    return done;
  });
  const std::vector<QString> done = co_await std::move(deleting);
  for (const auto& slice : sync::slices(done)) {
    // Rows left behind when the service ends do no harm: the next cleanup finds their files
    // missing, counts them as gone and deletes the rows.
    if (!alive) co_return;
    std::vector<db::SqlValue> args(slice.begin(), slice.end());
    auto removing = database().removedAttachment().deleteWhere(
        QStringLiteral("job_site_note_attachment_id_external IN (%1)").arg(db::numberedParameters(1, int(args.size()))),
        std::move(args));
    co_await std::move(removing);
  }
}

}  // namespace veltrix
