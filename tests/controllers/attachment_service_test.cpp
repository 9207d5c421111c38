// The attachment store against the stand-in service, a real database file
// and real files in a temporary storage folder.

#include "controllers/attachment_service.h"
#include "controllers/attachment_files.h"
#include "controllers/attachment_queries.h"
#include "controllers/thumbnail_archive.h"

#include "core/async.h"
#include "core/disk_full.h"
#include "core/service_locator.h"
#include "database/app_paths.h"
#include "support/held_thread_pool.h"
#include "support/small_file_system.h"
#include "support/sync_fixture.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

namespace veltrix {
namespace {

using namespace std::chrono_literals;
using db::AttachmentStatus;
using test::FakeResponse;
using test::runTask;
using test::waitUntil;
using test::zipOf;

// A file that cannot be opened reads as "(missing)", so a comparison tells a file that was never
// written from one that is there but empty, and the failure message says which it was.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Makes the folders on the way first, since the services under test may not have made them yet.
// ASSERT_TRUE needs a void function and leaves only this helper, not the test that called it.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// The tests put rows straight into the database and give the service's answers by route, then
// compare rows, files and recorded requests. The bare status numbers are the stored values. For an
// image 0 is unknown, 1 waits until someone asks for it, 2 is fetched by the next run, 3 is in
// progress, 4 is on disk and 5 failed. A thumbnail at 0 or 5 is still to be fetched, and one at 4
// is there.
class AttachmentServiceTest : public test::SyncWorld {
 protected:
  // Online has to be set here because a run that is offline does nothing at all; the tests that
  // need a queue left unserved switch it off themselves.
  void SetUp() override {
    SyncWorld::SetUp();
    setOnline(true);
  }

  // An attachment of note `note` on lot `lot`, with its note when missing.
  void addAttachment(const QString& id, int attachmentStatus, int thumbnailStatus, const QString& lot = "L1",
                     const QString& note = "N1", const QString& extension = "jpg") {
    // Four column values in one string: created_at, created_by, updated_at and updated_by. It
    // fills a single placeholder, so it must stay the last item of the VALUES lists that use it.
    const QString created = QStringLiteral("'2024-04-01T08:00:00.000Z', 1, '2024-04-01T08:00:00.000Z', 1");
    exec(QStringLiteral("INSERT OR IGNORE INTO Community (community_id, market_id, community_name, created_at, "
                        "created_by, updated_at, updated_by) VALUES (1, 1, 'Mueller', %1)")
             .arg(created));
    // Both arguments go in one call, so the lot fills each '%1' and is not itself searched for
    // placeholders. The parents use INSERT OR IGNORE because several attachments of a test share a
    // community, a lot and a note.
    exec(QStringLiteral("INSERT OR IGNORE INTO JobSite (job_site_id_external, community_id, account_id, identifier, "
                        "identifier_method, created_at, created_by, updated_at, updated_by) "
                        "VALUES ('%1', 1, 1, '%1', 0, %2)")
             .arg(lot, created));
    exec(QStringLiteral("INSERT OR IGNORE INTO JobSiteNote (job_site_note_id_external, job_site_id_external, "
                        "category, created_at, created_by, updated_at, updated_by) "
                        "VALUES ('%1', '%2', 0, '2024-04-01T08:00:00.000Z', 1, '2024-04-01T08:00:00.000Z', 1)")
             .arg(note, lot));
    // The four texts fill %1 to %4 at once. Each later arg() takes the lowest placeholder left, so
    // the attachment status must come before the thumbnail status: %5, then %6. This is a plain
    // INSERT, so adding an id twice is not quietly ignored as it is for the parents.
    exec(QStringLiteral(
             "INSERT INTO JobSiteNoteAttachment (job_site_note_attachment_id_external, "
             "job_site_note_id_external, job_site_id_external, file_extension, attachment_status, "
             "thumbnail_status, created_at, created_by, updated_at, updated_by) "
             "VALUES ('%1', '%2', '%3', '%4', %5, %6, '2024-04-01T08:00:00.000Z', 1, '2024-04-01T08:00:00.000Z', 1)")
             .arg(id, note, lot, extension)
             .arg(attachmentStatus)
             .arg(thumbnailStatus));
  }
  // Reads the row afresh on each call, so it can be polled inside waitUntil() while the service is
  // still storing its result.
  std::int64_t statusOf(const QString& id) {
    return count(QStringLiteral("SELECT attachment_status FROM JobSiteNoteAttachment "
                                "WHERE job_site_note_attachment_id_external = '%1'")
                     .arg(id));
  }
  std::int64_t thumbnailStatusOf(const QString& id) {
    return count(QStringLiteral("SELECT thumbnail_status FROM JobSiteNoteAttachment "
                                "WHERE job_site_note_attachment_id_external = '%1'")
                     .arg(id));
  }
  // The extension is fixed to the default of addAttachment(); an attachment added with another one
  // has its image under a different name than this gives.
  QString imagePath(const QString& id, const QString& lot = "L1", const QString& note = "N1") {
    return db::getImagePath(lot, note, id, QStringLiteral("jpg"));
  }
  QString thumbnailPath(const QString& id, const QString& lot = "L1", const QString& note = "N1") {
    return db::getThumbnailPath(lot, note, id);
  }
  // Each image has a route of its own that ends in its id, so the match is by prefix. The requests
  // keep the order in which the service recorded them, which the test of the queue's order relies
  // on.
  QList<test::RecordedRequest> imageRequests() const {
    QList<test::RecordedRequest> found;
    for (const auto& r : service.requests())
      if (r.route.startsWith(QStringLiteral("/jobsite/note/attachment/"))) found.append(r);
    return found;
  }
  QList<test::RecordedRequest> thumbnailRequests() const {
    return service.requestsTo(QStringLiteral("/jobsite/note/thumbnails"));
  }
  void serveImage(const QString& id, FakeResponse answer) {
    service.on("GET", QStringLiteral("/jobsite/note/attachment/") + id, std::move(answer));
  }
  // Runs one whole pass to its end. An exception of the pass comes out of here, which is how the
  // tests of a broken archive and of a failed measurement catch it.
  void run() { runTask(attachments->startDownloads()); }
};

TEST_F(AttachmentServiceTest, WrittenFilesAndTheirFoldersAreTheUsersAlone) {
  writeFileReplacing(imagePath("A1"), "IMAGE");
  const auto ownerOnlyFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
  // QFile::permissions() also reports what the current user may do, in the 0x0700 bits. The mask
  // 0x7077 drops these and keeps owner, group and others, so a single bit for group or others
  // fails the comparison. Folders also need the owner's execute bit, without which they could not
  // be entered.
  EXPECT_EQ(QFile::permissions(imagePath("A1")) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  for (const QString& folder : {tempFile("attach"), tempFile("attach/L1")}) {
    SCOPED_TRACE(folder.toStdString());
    EXPECT_EQ(QFile::permissions(folder) & 0x7077, ownerOnlyFolder);
  }
}

// Three endings side by side: a body, a success without a body, and a refusal by the service. Only
// the first may leave a file, an expiry time and status 4.
TEST_F(AttachmentServiceTest, AFullImageIsStoredOrMarkedByHowItsDownloadEnds) {
  addAttachment("A1", 1, 4);
  addAttachment("A2", 1, 4);
  addAttachment("A3", 1, 4);
  serveImage("A1", FakeResponse::bytes("IMAGE-1", "image/jpeg"));
  serveImage("A2", FakeResponse::empty());
  serveImage("A3", FakeResponse::json("{}", 404));
  for (const char* id : {"A1", "A2", "A3"}) runTask(attachments->downloadAttachmentByIdNow(id));

  EXPECT_EQ(readFile(imagePath("A1")), "IMAGE-1");
  EXPECT_EQ(statusOf("A1"), 4);
  // An image is kept for seven days: 7 * 24 * 3600 = 604800 seconds. The lower bound leaves 100
  // seconds for the time that passes between storing the row and this query, which yields 1 when
  // the expiry lies in the range.
  EXPECT_EQ(count("SELECT cache_expires_at - CAST(strftime('%s', 'now') AS int) BETWEEN 604700 AND 604800 "
                  "FROM JobSiteNoteAttachment WHERE job_site_note_attachment_id_external = 'A1'"),
            1);
  // Nothing arrived: failed, so the gallery offers it again.
  EXPECT_EQ(statusOf("A2"), 5);
  // No empty file may stay behind for the download that brought nothing, and below only A1 may
  // carry an expiry time, since an expiry without an image would give the cleanup nothing to
  // delete.
  EXPECT_FALSE(QFile::exists(imagePath("A2")));
  EXPECT_EQ(statusOf("A3"), 5);
  EXPECT_EQ(count("SELECT COUNT(*) FROM JobSiteNoteAttachment WHERE cache_expires_at IS NOT NULL"), 1);
}

TEST_F(AttachmentServiceTest, ARefusedConnectionLeavesTheStatusAsItWas) {
  addAttachment("A1", 1, 4);
  // Listening first has the system pick a free port; closing it again leaves an address on this
  // machine where nothing answers, so the connection is refused at once instead of timing out.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 port = closed.serverPort();
  closed.close();
  // The API in the locator is replaced by one made while the variable points at the closed port.
  // The variable is unset right after, so that nothing made later picks up the dead address.
  locator().remove<api::VeltrixApi>();
  qputenv("VELTRIX_API_URL", QStringLiteral("http://127.0.0.1:%1/v1").arg(port).toUtf8());
  locator().add<api::VeltrixApi>(api::getAppApi());
  qunsetenv("VELTRIX_API_URL");
  // The service takes its API when it is made.
  AttachmentService refused(freeSpace);
  runTask(refused.downloadAttachmentByIdNow("A1"));
  // Still 1, not 5: a 404 or an empty answer marks the image as failed, but a service that could
  // not be reached says nothing about the image.
  EXPECT_EQ(statusOf("A1"), 1);
}

TEST_F(AttachmentServiceTest, ARunDuringASlowDownloadOnlyMeasuresTheDisk) {
  addAttachment("A1", 2, 4);
  // The image comes once the second run is over.
  bool answer = false;
  serveImage("A1", FakeResponse::bytes("SLOW").when([&answer] { return answer; }));
  // The pass begins without being awaited: its request arrives before anything runs the task to
  // its end. Waiting for that request makes sure that the second run falls into the middle of the
  // download.
  auto running = attachments->startDownloads();
  ASSERT_TRUE(waitUntil([&] { return imageRequests().size() == 1; }));
  EXPECT_TRUE(attachments->isDownloading());
  EXPECT_EQ(attachments->downloadPhase.get(), "Attachments");
  const int measured = freeSpace->calls;
  run();
  // The second run came back while the first was still held, so it neither waits for it nor asks
  // for the image again. The one further measurement is all it leaves behind.
  EXPECT_EQ(freeSpace->calls, measured + 1);
  EXPECT_TRUE(attachments->isDownloading());
  // Lets the held answer go. The answer's condition refers to this local variable, so the first
  // run has to be brought to its end within the test.
  answer = true;
  runTask(std::move(running));
  EXPECT_EQ(readFile(imagePath("A1")), "SLOW");
  EXPECT_EQ(statusOf("A1"), 4);
  EXPECT_FALSE(attachments->isDownloading());
  EXPECT_EQ(attachments->downloadPhase.get(), "");
  EXPECT_EQ(attachments->downloadTotal.get(), 0);
}

// The row has both an image and a thumbnail to fetch, so a run that got past either check would
// show up as a request.
TEST_F(AttachmentServiceTest, SignedOutOrOfflineARunChangesNothing) {
  addAttachment("A1", 2, 0);
  for (bool signedIn : {false, true}) {
    SCOPED_TRACE(signedIn);
    if (signedIn) {
      setOnline(false);
    } else {
      session->token.reset();
    }
    run();
    EXPECT_FALSE(attachments->isDownloading());
    EXPECT_EQ(attachments->downloadPhase.get(), "");
    EXPECT_EQ(attachments->downloadDone.get(), 0);
    EXPECT_TRUE(service.requests().isEmpty());
    // Signs in again for the second pass, which then differs from a working run only by being
    // offline.
    session->token = QStringLiteral("t");
  }
}

// The images have status 1, which a run does not fetch by itself, so each request below comes from
// the queue. "LA" gives the image "IA" in the note "NLA", and so on.
TEST_F(AttachmentServiceTest, TheLotShownLastIsServedFirst) {
  for (const char* lot : {"LA", "LB", "LC"}) {
    const QString id = QStringLiteral("I") + QString::fromLatin1(lot).mid(1);
    addAttachment(id, 1, 4, lot, QStringLiteral("N") + lot);
    serveImage(id, FakeResponse::bytes("x"));
  }
  setOnline(false);  // queued, not served
  // Each lot shown goes to the front, and one that is queued already moves there instead of being
  // added twice: A, then B A, then C B A, and with LA shown again A C B.
  for (const char* lot : {"LA", "LB", "LC", "LA"}) runTask(attachments->enqueueJobSiteAttachments(lot));
  EXPECT_EQ(attachments->queuedDownloadIds(), (std::vector<QString>{"IA", "IC", "IB"}));

  setOnline(true);
  run();
  QStringList order;
  // The last part of the route is the image's id, so this lists the ids in the order they were
  // asked for.
  for (const auto& r : imageRequests()) order.append(r.route.section('/', -1));
  EXPECT_EQ(order, (QStringList{"IA", "IC", "IB"}));
  EXPECT_EQ(attachments->queuedDownloadCount(), 0u);
}

TEST_F(AttachmentServiceTest, ImagesAlreadyOnDiskAreReconnectedWithoutARequest) {
  addAttachment("A1", 2, 4);
  addAttachment("A2", 2, 4);
  writeFile(imagePath("A1"), "ON DISK");
  writeFile(imagePath("A2"), "");  // empty: downloaded again
  serveImage("A2", FakeResponse::bytes("FRESH"));
  run();
  EXPECT_EQ(statusOf("A1"), 4);
  EXPECT_EQ(statusOf("A2"), 4);
  // The check is fatal because the next line reads the first request. One request in all shows
  // that A1 was taken from disk by its file alone.
  ASSERT_EQ(imageRequests().size(), 1);
  EXPECT_TRUE(imageRequests()[0].route.endsWith("/A2"));
  EXPECT_EQ(readFile(imagePath("A2")), "FRESH");
}

TEST_F(AttachmentServiceTest, AnUnknownImageBecomesDoNotSyncAndWaitsForAUser) {
  addAttachment("A1", 0, 4);
  run();
  EXPECT_EQ(statusOf("A1"), 1);
  EXPECT_TRUE(imageRequests().isEmpty());
  // The gallery asks for it; an image already there is not asked for again.
  serveImage("A1", FakeResponse::bytes("x"));
  // The status is the one the caller passes in, as a gallery would from the row it shows. Of the
  // three only doNotSync leads to a download, hence the single request.
  runTask(attachments->maybeDownloadNow("A1", AttachmentStatus::doNotSync));
  runTask(attachments->maybeDownloadNow("A1", AttachmentStatus::downloadComplete));
  runTask(attachments->maybeDownloadNow("A1", AttachmentStatus::downloadInProgress));
  EXPECT_EQ(imageRequests().size(), 1);
}

// The wait is measured on the test's clock from the last try: at 599,000 ms the image is still
// left alone, and the further 1,000 ms make the full 600,000.
TEST_F(AttachmentServiceTest, AFailedImageIsTriedAgainOncePerTenMinutes) {
  addAttachment("A1", 5, 4);
  serveImage("A1", FakeResponse::json("{}", 500));
  runTask(attachments->maybeDownloadNow("A1", AttachmentStatus::failed));
  // The try made through maybeDownloadNow() counts for this call too, so the two ways of asking
  // share one waiting time and cannot double the requests.
  runTask(attachments->downloadErroredAttachmentById("A1"));
  EXPECT_EQ(imageRequests().size(), 1);
  clock->advanceMillis(599'000);
  runTask(attachments->downloadErroredAttachmentById("A1"));
  EXPECT_EQ(imageRequests().size(), 1);
  clock->advanceMillis(1'000);
  runTask(attachments->downloadErroredAttachmentById("A1"));
  EXPECT_EQ(imageRequests().size(), 2);
}

TEST_F(AttachmentServiceTest, DownloadsLeftInProgressByAnExitAreSetBack) {
  addAttachment("A1", 3, 4);
  attachments->onInit();
  // Back to 1 and not to 2, so the image waits until it is asked for. onInit() does not wait for
  // the change to be stored, so the test polls for it.
  ASSERT_TRUE(waitUntil([&] { return statusOf("A1") == 1; }));
}

// Of the six entries only T1 is named exactly like an id asked for and has content of an
// acceptable size. The others are a name with an extension, a folder, a path that climbs out of
// the folder, nine mebibytes that zip down to very little, and an id nobody asked for.
TEST_F(AttachmentServiceTest, ThumbnailsAreWrittenOnlyForTheIdsAskedFor) {
  for (const char* id : {"T1", "T2", "T3", "T4", "T5"}) addAttachment(id, 1, 0);
  service.on("GET", QStringLiteral("/jobsite/note/thumbnails"),
             FakeResponse::bytes(zipOf({{"T1", "WEBP-1"},
                                        {"T2.webp", "named with an extension"},
                                        {"T3/", ""},
                                        {"../T4", "outside"},
                                        {"T5", QByteArray(9 * 1024 * 1024, '\0')},
                                        {"T9", "not asked for"}}),
                                 "application/zip"));
  run();
  EXPECT_EQ(readFile(thumbnailPath("T1")), "WEBP-1");
  EXPECT_EQ(thumbnailStatusOf("T1"), 4);
  for (const char* id : {"T2", "T3", "T4", "T5"}) EXPECT_EQ(thumbnailStatusOf(id), 0) << id;
  // The ids it did not send are not asked for again in this run.
  ASSERT_EQ(thumbnailRequests().size(), 1);
  // The ids travel as a JSON array in the body, although the request is a GET.
  EXPECT_EQ(nlohmann::json::parse(thumbnailRequests()[0].body.toStdString()).size(), 5u);
  QStringList files;
  // Walks the whole temporary folder rather than the thumbnails' folder, so a file written
  // somewhere else in it shows up as well. The database, the files SQLite keeps beside it and the
  // client's own "veltrix." files are left out.
  QDirIterator it(tempPath(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = QDir(tempPath()).relativeFilePath(it.next());
    if (!file.endsWith(".db") && !file.contains(".db-") && !file.startsWith("veltrix.")) files.append(file);
  }
  EXPECT_EQ(files, QStringList{"thumbs/L1/N1.T1.webp"});
}

TEST_F(AttachmentServiceTest, AnAnswerUnpacksNoMoreThanItsLimit) {
  const QHash<QString, QString> paths{
      {"T1", tempFile("t1")}, {"T2", tempFile("t2")}, {"T3", tempFile("t3")}, {"T4", tempFile("t4")}};
  // With limits of 10 bytes an entry and 40 an answer the running sum is 10, 21 with the skipped
  // T2, 31 with the repeated T1, and 41 with T3, which is over. T4 would fit by its own size but
  // is never reached.
  const QByteArray archive = zipOf({{"T1", QByteArray(10, 'a')},
                                    {"T2", QByteArray(11, 'b')},  // over the entry limit: skipped
                                    {"T1", QByteArray(10, 'c')},  // a repeat is written over the first
                                    {"T3", QByteArray(10, 'd')},  // past the answer's limit: reading stops
                                    {"T4", QByteArray(1, 'e')}});
  // The skipped entry counts towards the answer's limit.
  const auto written = writeThumbnailEntries(archive, paths, {10, 40});
  // T1 was written twice but is reported once, so a caller that stores the result touches each row
  // a single time.
  EXPECT_EQ(written, std::vector<QString>{"T1"});
  EXPECT_EQ(readFile(tempFile("t1")), QByteArray(10, 'c'));
  for (const char* name : {"t2", "t3", "t4"}) EXPECT_FALSE(QFile::exists(tempFile(name))) << name;
}

TEST_F(AttachmentServiceTest, AnAnswerThatIsNoArchiveFailsTheRun) {
  addAttachment("T1", 1, 0);
  service.on("GET", QStringLiteral("/jobsite/note/thumbnails"), FakeResponse::bytes("not a zip"));
  // The error reaches whoever awaits the run, yet the run must still clear its state on the way
  // out; a service that went on counting as downloading would turn later runs into mere
  // measurements.
  EXPECT_THROW(run(), ThumbnailArchiveError);
  EXPECT_FALSE(attachments->isDownloading());
  EXPECT_EQ(thumbnailStatusOf("T1"), 0);
  // No body at all writes nothing and ends the step.
  service.on("GET", QStringLiteral("/jobsite/note/thumbnails"), FakeResponse::empty());
  run();
  // The second request shows that the failed run did not put T1 on hold: only an answer that was
  // read can say that the service lacks an id.
  EXPECT_EQ(thumbnailRequests().size(), 2);
}

// The thumbnails' folder on a real file system with no room left: the run
// ends cleanly and tells the user once, nothing reaches the uncaught-error
// handler (nor the crash reports), nothing half-written stays, and a run
// after room returned fetches them.
TEST_F(AttachmentServiceTest, AFullDiskEndsTheThumbnailRunAndALaterRunFetchesThem) {
  test::SmallFileSystem disk(256 * 1024);
  if (!disk.isMounted()) GTEST_SKIP() << "no right to mount a small file system here";
  // The thumbnails' folder becomes a link to the small file system, so only thumbnails meet the
  // full disk while the database keeps its room. The link has to be there before any thumbnail is
  // written.
  ASSERT_TRUE(QFile::link(disk.path(), tempFile(QStringLiteral("thumbs"))));
  for (const char* id : {"T1", "T2"}) addAttachment(id, 1, 0);
  service.on(
      "GET", QStringLiteral("/jobsite/note/thumbnails"),
      FakeResponse::bytes(zipOf({{"T1", QByteArray(20000, '1')}, {"T2", QByteArray(20000, '2')}}), "application/zip"));
  int uncaught = 0;
  const auto previousHandler = setUncaughtErrorHandler([&uncaught](std::exception_ptr) { ++uncaught; });
  // The notices are one object for the whole process, so what earlier failures left in it is
  // cleared before the spy starts to count.
  DiskFullNotices::instance().forgetFailures();
  QSignalSpy told(&DiskFullNotices::instance(), &DiskFullNotices::posted);
  disk.fill();

  // Nothing awaits this run, unlike run(), so an error it let out would end up in the
  // uncaught-error handler counted above.
  attachments->startForErroredAttachments();
  ASSERT_TRUE(waitUntil([&] { return thumbnailRequests().size() == 1 && !attachments->isDownloading(); }));
  settle();
  EXPECT_EQ(told.size(), 1);
  EXPECT_EQ(uncaught, 0);
  // The rows stay at 0 rather than being marked, which lets the run after disk.free() fetch both.
  // Two thumbnails failed to be written, but the user was told once.
  for (const char* id : {"T1", "T2"}) EXPECT_EQ(thumbnailStatusOf(id), 0) << id;
  // No thumbnail and no temporary file: only the filler.
  QStringList left;
  // QDir::Hidden is needed to see names that begin with a dot, such as the filler's own.
  QDirIterator files(disk.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (files.hasNext()) left << QDir(disk.path()).relativeFilePath(files.next());
  EXPECT_EQ(left, QStringList{QStringLiteral(".filler")});
  EXPECT_EQ(attachments->downloadPhase.get(), QString());

  disk.free();
  run();
  EXPECT_EQ(readFile(thumbnailPath("T1")), QByteArray(20000, '1'));
  for (const char* id : {"T1", "T2"}) EXPECT_EQ(thumbnailStatusOf(id), 4) << id;
  // The counting handler refers to a variable of this test, so the previous one is put back before
  // that variable goes.
  setUncaughtErrorHandler(previousHandler);
}

TEST_F(AttachmentServiceTest, ThumbnailsBehindABatchTheServiceHasNothingForAreStillFetched) {
  QStringList ids;
  // Two digits with a leading zero, U00 to U54, so that the order of the ids as text is their
  // order as numbers and the last five really come last.
  for (int i = 0; i < 55; ++i) ids << QStringLiteral("U%1").arg(i, 2, 10, QLatin1Char('0'));
  for (const auto& id : ids) addAttachment(id, 1, 0);
  // The service has only the last five.
  std::vector<std::pair<QString, QByteArray>> available;
  for (const auto& id : ids.mid(50)) available.emplace_back(id, "WEBP");
  // Both requests get this same archive. For the first its entries are ids not asked for and are
  // passed over; for the second they are the ones wanted.
  service.on("GET", QStringLiteral("/jobsite/note/thumbnails"),
             FakeResponse::bytes(zipOf(available), "application/zip"));
  run();
  for (const auto& id : ids.mid(50)) EXPECT_EQ(thumbnailStatusOf(id), 4) << id.toStdString();
  EXPECT_EQ(thumbnailStatusOf("U00"), 0);
  // Two requests cover all 55 ids. A step that stopped after an answer with nothing usable in it
  // would make one and never reach the last five.
  EXPECT_EQ(thumbnailRequests().size(), 2);

  // The ones the service did not have are left alone for a while.
  run();
  EXPECT_EQ(thumbnailRequests().size(), 2);
}

// The end record of an archive without entries, followed by `comment`.
QByteArray emptyArchive(const QByteArray& comment) {
  // The record is 22 bytes long: the signature, 16 bytes of counts, size and offset that are all
  // zero for an empty archive, and the comment's length in two bytes, low byte first. A comment of
  // 300 bytes, 0x012C, gives 2C and 01. The field holds at most 0xFFFF.
  QByteArray record = QByteArray("PK\x05\x06", 4) + QByteArray(16, '\0');
  record.append(char(comment.size() & 0xFF)).append(char(comment.size() >> 8));
  return record + comment;
}

TEST_F(AttachmentServiceTest, AnEmptyArchiveWritesNothingAndTheRunGoesOn) {
  addAttachment("T1", 1, 0);
  // An image to fetch in the same run: its arrival shows that an archive without entries ends the
  // thumbnails' step and not the run.
  addAttachment("A1", 2, 4);
  serveImage("A1", FakeResponse::bytes("IMAGE-1", "image/jpeg"));
  // A comment that holds the end record of an archive with one entry, which
  // ends before the archive does: readers take the record whose comment runs
  // to the end.
  QByteArray oneEntry = emptyArchive({});
  // Bytes 8 and 10 are the low bytes of the two entry counts, on this disk and in total, and byte
  // 12 that of the central directory's size; 46 is the length of one directory header without its
  // name.
  oneEntry[8] = oneEntry[10] = 1;
  oneEntry[12] = 46;
  // The text after the inner record matters: that record states a comment of no bytes, so it ends
  // before the archive does and must not be taken for the real one.
  const QByteArray lure = "made by " + oneEntry + " for a test";
  const struct {
    const char* name;
    QByteArray archive;
  } cases[] = {
      {"the end record alone", emptyArchive({})},
      {"a one-byte comment", emptyArchive("c")},
      {"a comment of 300 bytes", emptyArchive(QByteArray(300, 'c'))},
      {"the longest comment", emptyArchive(QByteArray(0xFFFF, 'c'))},
      {"a comment holding the signature", emptyArchive(lure)},
      {"a comment that is an end record", emptyArchive(emptyArchive({}))},
  };
  // The longest comment puts the real record 22 + 65535 = 65557 bytes before the end, the farthest
  // back a reader has to search. In the last case both records describe an empty archive, so
  // either choice gives the same result.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service.on("GET", QStringLiteral("/jobsite/note/thumbnails"), FakeResponse::bytes(c.archive, "application/zip"));
    EXPECT_NO_THROW(run());
    EXPECT_EQ(thumbnailStatusOf("T1"), 0);
    // Reads each archive directly, whether or not the run just made asked for T1 again.
    EXPECT_TRUE(writeThumbnailEntries(c.archive, {{"T1", tempFile("t1")}}).empty());
  }
  EXPECT_EQ(readFile(imagePath("A1")), "IMAGE-1");
  EXPECT_FALSE(QFile::exists(tempFile("t1")));
  // An end record whose comment length does not reach the end is no archive.
  EXPECT_THROW(readThumbnailEntries(emptyArchive("c") + "trailing", {"T1"}), ThumbnailArchiveError);
}

TEST_F(AttachmentServiceTest, ThumbnailsOnDiskAreReconnectedAndResetsRetryThem) {
  addAttachment("T1", 1, 0);
  writeFile(thumbnailPath("T1"), "KEPT");
  run();
  EXPECT_EQ(thumbnailStatusOf("T1"), 4);
  EXPECT_TRUE(thumbnailRequests().isEmpty());

  // A tile could not show it: reset now, and a run 2 s later takes the file
  // on disk again without a request.
  runTask(attachments->resetErroredThumbnail("T1"));
  EXPECT_EQ(thumbnailStatusOf("T1"), 0);
  ASSERT_TRUE(waitUntil([&] { return thumbnailStatusOf("T1") == 4; }));
  EXPECT_TRUE(thumbnailRequests().isEmpty());
  // A second reset within 600 s does nothing.
  runTask(attachments->resetErroredThumbnail("T1"));
  // The first reset showed 0 right after the call; here the status has not moved.
  EXPECT_EQ(thumbnailStatusOf("T1"), 4);
}

// T1 was never fetched and T2 failed, and both count as missing; T3 is there already and must not
// be in the request.
TEST_F(AttachmentServiceTest, ALotsMissingThumbnailsGoInOneRequest) {
  addAttachment("T1", 4, 0);
  addAttachment("T2", 4, 5);
  addAttachment("T3", 4, 4);
  service.on("GET", QStringLiteral("/jobsite/note/thumbnails"), FakeResponse::bytes(zipOf({{"T1", "1"}, {"T2", "2"}})));
  // Offline a run fetches nothing, so the single request can only come from enqueueing the lot,
  // which asks for the thumbnails on its own.
  setOnline(false);
  runTask(attachments->enqueueJobSiteAttachments("L1"));
  ASSERT_TRUE(waitUntil([&] { return thumbnailStatusOf("T2") == 4; }));
  ASSERT_EQ(thumbnailRequests().size(), 1);
  EXPECT_EQ(thumbnailRequests()[0].body, R"(["T1","T2"])");
  EXPECT_EQ(thumbnailStatusOf("T1"), 4);
}

// The client quits while an answer's thumbnails are being written on the
// thread pool: they are on disk once the service has closed, none written
// after it into a storage folder that may be gone by then.
TEST_F(AttachmentServiceTest, ClosingWaitsForTheThumbnailsBeingWritten) {
  addAttachment("T1", 4, 0);
  service.on("GET", QStringLiteral("/jobsite/note/thumbnails"), FakeResponse::bytes(zipOf({{"T1", "WEBP-1"}})));
  setOnline(false);
  {
    const test::HeldThreadPool held;  // the writing waits in the pool's queue
    // Started without being awaited: with the pool held the task cannot finish, and waiting for it
    // here would never end.
    spawn(attachments->enqueueJobSiteAttachments("L1"));
    // Closed again and again until the answer has come and its writing waits.
    EXPECT_TRUE(waitUntil([&] {
      // Before the writing is queued a close finds nothing to wait for, so onClose() has to bear
      // being called repeatedly. The file must appear while the pool is still held, so closing
      // cannot depend on a free pool thread.
      attachments->onClose();
      return QFileInfo::exists(thumbnailPath("T1"));
    }));
  }
  EXPECT_EQ(readFile(thumbnailPath("T1")), "WEBP-1");
  // The status is stored after the file is written, once the task goes on, so it is polled rather
  // than read at once.
  EXPECT_TRUE(waitUntil([&] { return thumbnailStatusOf("T1") == 4; }));
}

// E1 is expired with its files there, E2 expired with no file, E3 expired but impossible to
// delete, and F1 not yet expired. R1 to R3 are attachments already removed, whose files are still
// to go.
TEST_F(AttachmentServiceTest, CleanupDeletesExpiredAndRemovedFilesItCan) {
  addAttachment("E1", 4, 4);
  addAttachment("E2", 4, 4);
  addAttachment("E3", 4, 4);
  addAttachment("F1", 4, 4);
  exec("UPDATE JobSiteNoteAttachment SET cache_expires_at = 1000 WHERE job_site_note_attachment_id_external LIKE 'E%'");
  exec(
      "UPDATE JobSiteNoteAttachment SET cache_expires_at = 4000000000 WHERE job_site_note_attachment_id_external = "
      "'F1'");
  writeFile(imagePath("E1"), "old");
  writeFile(thumbnailPath("E1"), "thumb");
  // Writing a file inside makes a folder at the image's own path. It is not empty and cannot be
  // deleted as a file, which stands for a deletion that fails. R2's thumbnail below does the same.
  writeFile(imagePath("E3") + "/inside", "a folder where the image should be");
  writeFile(imagePath("F1"), "fresh");
  exec(
      "INSERT INTO RemovedAttachment VALUES ('R1', 'N1', 'L1', 'jpg'), ('R2', 'N1', 'L1', 'jpg'), "
      "('R3', '../N1', 'L1', 'jpg')");
  writeFile(imagePath("R1"), "gone");
  writeFile(thumbnailPath("R1"), "gone too");
  writeFile(thumbnailPath("R2") + "/inside", "cannot go");

  runTask(attachments->handleRoutineExpireDelete());
  EXPECT_FALSE(QFile::exists(imagePath("E1")));
  EXPECT_TRUE(QFile::exists(thumbnailPath("E1")));  // thumbnails of expired images stay
  // A file that is already gone counts as deleted, so E2 is set back like E1. E3 keeps its status
  // and its old expiry time, so a later cleanup finds it again.
  EXPECT_EQ(texts("SELECT job_site_note_attachment_id_external || '/' || attachment_status || '/' || "
                  "IFNULL(cache_expires_at, 'none') FROM JobSiteNoteAttachment ORDER BY 1"),
            (QStringList{"E1/1/none", "E2/1/none", "E3/4/1000", "F1/4/4000000000"}));
  EXPECT_EQ(readFile(imagePath("F1")), "fresh");
  EXPECT_FALSE(QFile::exists(imagePath("R1")));
  EXPECT_FALSE(QFile::exists(thumbnailPath("R1")));
  // R2 stays listed for another try because its thumbnail could not go. R3, whose note name leads
  // out of the folder, is not kept for a retry.
  EXPECT_EQ(texts("SELECT job_site_note_attachment_id_external FROM RemovedAttachment"), QStringList{"R2"});
}

// A cleanup whose service goes while it waits for the database ends there,
// touching neither the service nor the database again (as at the end of a
// test or of the program); the next service's cleanup does the work.
TEST_F(AttachmentServiceTest, ACleanupWhoseServiceWentMeanwhileEndsQuietly) {
  addAttachment("E1", 4, 4);
  exec("UPDATE JobSiteNoteAttachment SET cache_expires_at = 1000 WHERE job_site_note_attachment_id_external = 'E1'");
  writeFile(imagePath("E1"), "old");
  const auto stored = [&] {
    return texts("SELECT attachment_status || '/' || IFNULL(cache_expires_at, 'none') FROM JobSiteNoteAttachment");
  };
  // Only started, not awaited, so that the lines below run while the cleanup is still waiting for
  // the database.
  spawn(attachments->handleRoutineExpireDelete());
  attachments->onClose();
  // The locator and the fixture each hold the service; both must let go of it before the object
  // itself can end.
  locator().remove<AttachmentService>();
  attachments.reset();
  // Time for a run that went on to delete the file and store that it did.
  settle();
  EXPECT_TRUE(QFile::exists(imagePath("E1")));
  EXPECT_EQ(stored(), QStringList{"4/1000"});

  attachments = std::make_shared<AttachmentService>(freeSpace);
  locator().add<AttachmentService>(attachments);
  runTask(attachments->handleRoutineExpireDelete());
  EXPECT_FALSE(QFile::exists(imagePath("E1")));
  EXPECT_EQ(stored(), QStringList{"1/none"});
}

// The limits are 1 GiB, 1073741824 bytes, for enough space and half of that, 536870912, for the
// critical mark. Both must be exceeded: exactly 1 GiB is not enough, and one byte more is.
TEST_F(AttachmentServiceTest, FreeSpaceFlagsFollowTheirThresholds) {
  const struct {
    std::int64_t bytes;
    bool enough;
    bool aboveCritical;
  } cases[] = {
      {1073741825, true, true},
      {1073741824, false, true},
      {536870913, false, true},
      {536870912, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    freeSpace->bytes = c.bytes;
    runTask(attachments->checkDiskSpace());
    EXPECT_EQ(attachments->hasEnoughDiskSpace.get(), c.enough);
    EXPECT_EQ(attachments->aboveCriticalDiskSpace.get(), c.aboveCritical);
  }
  // Only the first failure of the measurement is raised; the flags stay.
  freeSpace->bytes.reset();
  EXPECT_THROW(run(), FreeSpaceError);
  EXPECT_FALSE(attachments->isDownloading());
  run();
  // Both flags still show the last row of the table, as a failed measurement has nothing to set
  // them from.
  EXPECT_FALSE(attachments->hasEnoughDiskSpace.get());
  EXPECT_FALSE(attachments->aboveCriticalDiskSpace.get());
}

TEST_F(AttachmentServiceTest, LowSpaceDropsQueuedImagesAndCleansUpMoreOften) {
  // Exactly 1 GiB, the largest value that still counts as too little.
  freeSpace->bytes = 1073741824;
  addAttachment("A1", 2, 4);
  addAttachment("E1", 4, 4);
  exec("UPDATE JobSiteNoteAttachment SET cache_expires_at = 1000 WHERE job_site_note_attachment_id_external = 'E1'");
  run();
  EXPECT_TRUE(imageRequests().isEmpty());
  EXPECT_EQ(attachments->queuedDownloadCount(), 0u);
  // The image leaves the queue but its row stays at 2, so it is not marked as failed for a lack of
  // space and remains wanted.
  EXPECT_EQ(statusOf("A1"), 2);
  // Both the low-space and the routine cleanup ran: wait for the last.
  ASSERT_TRUE(waitUntil([&] { return !attachments->isCleaningUp(); }));
  EXPECT_EQ(statusOf("E1"), 1);

  // Within 1800 s no cleanup runs again; after it the low-space one does,
  // while the routine one waits for its 10800 s.
  exec(
      "UPDATE JobSiteNoteAttachment SET attachment_status = 4, cache_expires_at = 1000 "
      "WHERE job_site_note_attachment_id_external = 'E1'");
  // 1,799,000 ms is one second short of the 1800 s, and the next step of 1,000 ms completes them.
  // The row was made expired again first, since otherwise a cleanup would leave no trace to see.
  clock->advanceMillis(1'799'000);
  run();
  EXPECT_FALSE(attachments->isCleaningUp());
  EXPECT_EQ(statusOf("E1"), 4);
  clock->advanceMillis(1'000);
  run();
  // The run starts the cleanup without waiting for it, so the result is polled.
  ASSERT_TRUE(waitUntil([&] { return statusOf("E1") == 1; }));
}

TEST_F(AttachmentServiceTest, UploadCountsFollowTheOutboxAndCloseTheIdlePopover) {
  ASSERT_TRUE(waitUntil([&] { return !attachments->uploadsPending.get(); }));
  // The count of none closes the popover two seconds later unless uploads are pending by then.
  constexpr auto kPopoverLinger = 2s;
  // Counts from the moment no uploads were pending, when a closing of the popover may have been
  // set going. Waiting past twice the linger, 4 s, gets beyond the time at which that closing
  // falls due.
  QElapsedTimer sinceNone;
  sinceNone.start();
  exec(
      "INSERT INTO OutgoingItem (type, outgoing_type, entity_type, entity_id, priority, status, data, "
      "expires_retry_cutoff) VALUES ('JobSiteNoteAttachmentUpload', 5, 19, 'A1', 25, 0, '{}', 4000000000)");
  // The test wrote behind the database's back: tell its watchers.
  db->notifyUpdates({{QStringLiteral("OutgoingItem"), db::UpdateKind::Insert}});
  ASSERT_TRUE(waitUntil([&] { return attachments->uploadRetryCount.get() == 1; }));
  EXPECT_TRUE(attachments->uploadsPending.get());
  EXPECT_EQ(attachments->uploadQueuedCount.get(), 0);

  QWidget popover;
  popover.show();
  attachments->setUploadPopoverContext(&popover);
  attachments->handleUploadCounts({3, 0});
  ASSERT_TRUE(waitUntil([&] { return sinceNone.elapsed() > 2 * std::chrono::milliseconds(kPopoverLinger).count(); }));
  // The closing set going by the first count fell due while three uploads were pending, and must
  // have been dropped.
  EXPECT_TRUE(popover.isVisible());
  attachments->handleUploadCounts({0, 0});
  EXPECT_FALSE(attachments->uploadsPending.get());
  // Still visible directly after the count of none, as the closing comes only with the delay. Once
  // it has closed, the service must also have let go of the widget, which belongs to this test.
  EXPECT_TRUE(popover.isVisible());
  ASSERT_TRUE(waitUntil([&] { return !popover.isVisible(); }));
  EXPECT_EQ(attachments->uploadPopoverContext(), nullptr);
}

TEST_F(AttachmentServiceTest, NoteEditsMarkRemovedAttachmentsAndListUnsentOnes) {
  addAttachment("K1", 4, 4);
  addAttachment("K2", 4, 4);
  addAttachment("K3", 4, 4);
  addAttachment("O1", 4, 4, "L1", "N2");
  exec("UPDATE JobSiteNoteAttachment SET upload_status = 1 WHERE job_site_note_attachment_id_external = 'K2'");
  // The list names the attachments the note keeps; the note's others are marked as deleted and
  // returned. Their order is not part of the promise, so the ids are sorted before they are
  // compared.
  const auto changed = runTask(db::setRemovedAttachmentsDeleted(*db, {"K1"}, "N1").get());
  QStringList ids;
  for (const auto& row : changed) ids.append(row.jobSiteNoteAttachmentIdExternal);
  ids.sort();
  EXPECT_EQ(ids, (QStringList{"K2", "K3"}));
  // K2 is left out both by its upload status and as deleted, K3 as deleted alone, which leaves K1
  // as kept but not yet uploaded.
  EXPECT_EQ(runTask(db::getUnsyncedAttachmentIds(*db, "N1").get()), std::vector<QString>{"K1"});
  // Nothing kept: every attachment of the note, the deleted ones again.
  EXPECT_EQ(runTask(db::setRemovedAttachmentsDeleted(*db, {}, "N1").get()).size(), 3u);
  // O1 belongs to another note and is kept there, so nothing changes. The calls for N1 before,
  // even the one that kept nothing, must not have reached it either.
  EXPECT_TRUE(runTask(db::setRemovedAttachmentsDeleted(*db, {"O1"}, "N2").get()).empty());
  EXPECT_EQ(statusOf("O1"), 4);
}

}  // namespace
}  // namespace veltrix
