// Sync attempts against the stand-in service and a real database file.

#include "controllers/sync_service.h"

#include "core/disk_full.h"
#include "core/settings_store.h"
#include "database/app_paths.h"
#include "helpers/storage_extensions.h"
#include "support/outbox_statement_probe.h"
#include "support/sync_fixture.h"
#include "sync_samples.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gmock/gmock.h>

namespace veltrix {
namespace {

using namespace std::chrono_literals;
using namespace test::samples;
using test::FakeResponse;
using test::runTask;
using test::waitUntil;

constexpr const char* kT2 = "2024-05-01T08:01:00.000Z";
const QByteArray kPhotoBytes = "photo";

// A market, a builder and a community with two lots, their tasks, a note
// with one attachment.
Json initialResult(const char* serverTime = kT0) {
  return result("initial", serverTime, {5},
                {{"markets", {market(1)}},
                 {"accounts", {account(2, 1)}},
                 {"communities", {community(3, 1)}},
                 {"community_accounts", {communityAccount(4, 3, 2)}},
                 {"job_sites", {lot("L1", 3, 2, "1"), lot("L2", 3, 2, "2")}},
                 {"job_site_tasks", {task(10, "L1"), task(11, "L2")}},
                 {"job_site_notes", {note("N1", "L1")}},
                 {"job_site_note_attachments", {attachment("A1", "N1", "L1")}}});
}

class SyncServiceTest : public test::SyncServiceWorld {
 public:
  using SyncWorld::exec;

 protected:
  void answerNext(const std::string& body) {
    service.once("GET", QStringLiteral("/sync/fetch"), FakeResponse::json(QByteArray::fromStdString(body)));
  }
  // One attempt, past the 10 s guard.
  void syncNow() {
    sync->resetLastSyncAttempt();
    runTask(sync->trySync());
  }
  // The sample initial sync, stored.
  void syncInitial() {
    answerNext(answer({initialResult()}));
    syncNow();
  }
  std::string syncFailure() { return attemptFailure(*sync); }
  // A photo's file (or thumbnail) stored under `path`, as a download leaves it.
  static ::testing::AssertionResult writePhoto(const QString& path) {
    QFile file(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly) ||
        file.write(kPhotoBytes) != kPhotoBytes.size())
      return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
    return ::testing::AssertionSuccess();
  }
  // The photo at `from` now stands whole at `to`, the old name gone.
  static void expectPhotoMoved(const QString& from, const QString& to) {
    QFile moved(to);
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly)) << to.toStdString();
    EXPECT_EQ(moved.readAll(), kPhotoBytes);
    EXPECT_FALSE(QFile::exists(from)) << "the old name goes once the new one is stored";
  }
  QList<test::RecordedRequest> fetches() const { return service.requestsTo(QStringLiteral("/sync/fetch")); }
  // The acknowledgements are not awaited, so they may reach the service in
  // any order: waits for the number expected and gives them sorted.
  QList<QByteArray> acks(qsizetype expected) {
    EXPECT_TRUE(waitUntil([&] { return service.requestsTo(QStringLiteral("/sync/ack")).size() >= expected; }));
    QList<QByteArray> bodies;
    for (const auto& r : service.requestsTo(QStringLiteral("/sync/ack"))) bodies.append(r.body);
    std::sort(bodies.begin(), bodies.end());
    return bodies;
  }
};

TEST_F(SyncServiceTest, AnInitialSyncThenDeltasUpsertDeleteAndCascade) {
  syncInitial();
  EXPECT_FALSE(fetches()[0].hasQuery(QStringLiteral("last_update")));
  EXPECT_EQ(count("SELECT COUNT(*) FROM JobSite"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM JobSiteTask"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM JobSiteNoteAttachment WHERE attachment_status = 0 AND thumbnail_status = 0"),
            1);
  EXPECT_EQ(count("SELECT sync_status FROM JobSite WHERE job_site_id_external = 'L1'"), 1);
  EXPECT_EQ(storedServerTime(), QString::fromLatin1(kT0));
  EXPECT_EQ(acks(1), QList<QByteArray>{"[5]"});

  // The first delta changes a lot and deletes a note, whose attachment is
  // logged as removed; the second deletes the community with its lots.
  answerNext(answer(
      {result("delta", kT1, {6}, {{"job_sites", {lot("L1", 3, 2, "1", 2)}}, {"deleted_rows", {deleted(18, 0, "N1")}}}),
       result("delta", kT2, {}, {{"deleted_rows", {deleted(3, 3)}}})}));
  clock->advanceMillis(11'000);
  runTask(sync->trySync());
  ASSERT_EQ(fetches().size(), 2);
  EXPECT_EQ(fetches()[1].queryValue(QStringLiteral("last_update")), QString::fromLatin1(kT0));
  EXPECT_EQ(count("SELECT COUNT(*) FROM JobSiteNote"), 0);
  EXPECT_EQ(texts("SELECT job_site_note_attachment_id_external FROM RemovedAttachment"), QStringList{"A1"});
  EXPECT_EQ(count("SELECT COUNT(*) FROM JobSite"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM JobSiteTask"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Community"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Market"), 1);
  EXPECT_EQ(storedServerTime(), QString::fromLatin1(kT2));
  EXPECT_EQ(acks(2), (QList<QByteArray>{"[5]", "[6]"}));
}

// The decoding waits for the answer as it arrives, so it keeps off the
// shared thread pool: there every thread may be taken (one core, one thread)
// by work that the answer's arrival waits for in turn.
TEST_F(SyncServiceTest, ASyncEndsWhileEveryThreadOfTheSharedPoolIsTaken) {
  QThreadPool& shared = *QThreadPool::globalInstance();
  const int threads = shared.maxThreadCount();
  shared.setMaxThreadCount(1);
  QSemaphore release;
  QFuture<void> holding = QtConcurrent::run(&shared, [&release] { release.acquire(); });
  answerNext(answer({initialResult()}));
  bool ended = false;
  try {
    sync->resetLastSyncAttempt();
    runTask(sync->trySync());
    ended = true;
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
  release.release();
  EXPECT_TRUE(waitUntil([&] { return holding.isFinished(); }));
  shared.setMaxThreadCount(threads);
  EXPECT_TRUE(ended);
  EXPECT_EQ(count("SELECT COUNT(*) FROM JobSite"), 2);
}

TEST_F(SyncServiceTest, ADeltaUpsertKeepsLocalColumnsAndChangesTheRest) {
  syncInitial();
  exec("UPDATE JobSiteNoteAttachment SET attachment_status = 4, thumbnail_status = 4, cache_expires_at = 1999999999");
  answerNext(answer({result("delta", kT1, {},
                            {{"job_sites", {lot("L2", 3, 2, "2", 3)}},
                             {"job_site_note_attachments", {attachment("A1", "N1", "L1", "png")}}})}));
  syncNow();
  EXPECT_EQ(count("SELECT framing_status FROM JobSite WHERE job_site_id_external = 'L2'"), 3);
  EXPECT_EQ(texts("SELECT file_extension || '/' || attachment_status || '/' || thumbnail_status || '/' || "
                  "cache_expires_at FROM JobSiteNoteAttachment"),
            QStringList{"png/4/4/1999999999"});
}

TEST_F(SyncServiceTest, DeltaDeletionsWinAndOnlyMatchingKindsDelete) {
  syncInitial();
  answerNext(answer({result("delta", kT1, {},
                            {{"job_sites", {lot("L9", 3, 2, "9")}},
                             {"deleted_rows",
                              {deleted(7, 0, "L9"),     // carried and deleted: gone
                               deleted(8, 1),           // work orders are not stored
                               deleted(-1, 1),          // nothing to delete
                               deleted(7, 1),           // a lot is named by text only
                               deleted(0, 1, "1"),      // a market by integer only
                               deleted(17, 11)}}})}));  // a task by its id
  syncNow();
  EXPECT_EQ(texts("SELECT job_site_id_external FROM JobSite ORDER BY 1"), (QStringList{"L1", "L2"}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM Market"), 1);
  EXPECT_EQ(texts("SELECT job_site_task_id FROM JobSiteTask"), QStringList{"10"});
}

TEST_F(SyncServiceTest, ManyDeletedAttachmentsGoInSeveralStatements) {
  syncInitial();
  exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 15001) "
      "INSERT INTO JobSiteNoteAttachment (job_site_note_attachment_id_external, job_site_note_id_external, "
      "job_site_id_external, file_extension, created_at, created_by, updated_at, updated_by) "
      "SELECT 'X' || i, 'N1', 'L1', 'jpg', '2024-04-01T08:00:00Z', 1, '2024-04-01T08:00:00Z', 1 FROM n");
  std::vector<Json> rows;
  for (int i = 1; i <= 15001; ++i) rows.push_back(deleted(19, i, ("X" + std::to_string(i)).c_str()));
  answerNext(answer({result("delta", kT1, {}, {{"deleted_rows", rows}})}));
  syncNow();
  EXPECT_EQ(texts("SELECT job_site_note_attachment_id_external FROM JobSiteNoteAttachment"), QStringList{"A1"});
  EXPECT_EQ(count("SELECT COUNT(*) FROM RemovedAttachment"), 15001);
}

TEST_F(SyncServiceTest, ALotThatMovesToANewKeyKeepsItsTasks) {
  syncInitial();
  // The service merged L1 into L1b: same community and identifier.
  answerNext(answer({result("delta", kT1, {}, {{"job_sites", {lot("L1b", 3, 2, "1", 4)}}})}));
  syncNow();
  EXPECT_EQ(texts("SELECT job_site_id_external || '/' || framing_status FROM JobSite ORDER BY 1"),
            (QStringList{"L1b/4", "L2/0"}));
  EXPECT_EQ(texts("SELECT job_site_id_external FROM JobSiteTask WHERE job_site_task_id = 10"), QStringList{"L1b"});
  EXPECT_EQ(texts("SELECT job_site_id_external FROM JobSiteNote"), QStringList{"L1b"});
  EXPECT_EQ(count("SELECT COUNT(*) FROM JobSiteNoteAttachment"), 1);
  // Keys are checked at once again: a task of a missing lot is refused as it
  // is written and left out, not found at the commit, which would fail.
  answerNext(answer(
      {result("delta", kT2, {}, {{"job_sites", {lot("L2c", 3, 2, "2")}}, {"job_site_tasks", {task(13, "nowhere")}}})}));
  EXPECT_EQ(syncFailure(), "(no failure)");
  EXPECT_EQ(texts("SELECT job_site_id_external FROM JobSiteTask ORDER BY 1"), (QStringList{"L1b", "L2c"}));
  EXPECT_EQ(storedServerTime(), QString::fromLatin1(kT2));
}

TEST_F(SyncServiceTest, ALotThatMovesToANewKeyTakesItsAttachmentsTheirFilesAndItsQueuedChanges) {
  syncInitial();
  const QString image = db::getImagePath("L1", "N1", "A1", "jpg");
  ASSERT_TRUE(writePhoto(image));
  // A queued lot update, a note creation naming the lot, an upload of the
  // attachment's file, and an update of another lot that stays as it is.
  exec(
      "INSERT INTO OutgoingItem (type, outgoing_type, entity_type, entity_id, priority, status, data) VALUES "
      "('JobSiteUpdate', 1, 7, 'L1', 50, 0, '[\"job_site_id_external\",\"L1\",\"framing_status\",2]'), "
      "('JobSiteNoteCreate', 2, 18, 'N2', 50, 0, "
      "'[\"job_site_note_id_external\",\"N2\",\"job_site_id_external\",\"L1\"]'), "
      "('JobSiteNoteAttachmentUpload', 5, 19, 'A1', 25, 0, '{\"attachmentId\":\"A1\",\"path\":\"L1/N1.A1.jpg\"}'), "
      "('JobSiteUpdate', 1, 7, 'L2', 50, 0, '[\"job_site_id_external\",\"L2\"]')");

  answerNext(answer({result("delta", kT1, {}, {{"job_sites", {lot("L1b", 3, 2, "1", 4)}}})}));
  syncNow();
  EXPECT_EQ(texts("SELECT job_site_id_external FROM JobSiteNoteAttachment"), QStringList{"L1b"});
  EXPECT_EQ(
      texts("SELECT entity_id || ' ' || data FROM OutgoingItem ORDER BY item_id"),
      (QStringList{"L1b [\"job_site_id_external\",\"L1b\",\"framing_status\",2]",
                   "N2 [\"job_site_note_id_external\",\"N2\",\"job_site_id_external\",\"L1b\"]",
                   "A1 {\"attachmentId\":\"A1\",\"path\":\"L1b/N1.A1.jpg\"}", "L2 [\"job_site_id_external\",\"L2\"]"}));
  expectPhotoMoved(image, db::getImagePath("L1b", "N1", "A1", "jpg"));
}

TEST_F(SyncServiceTest, APhotosOldNameStaysWhileTheLotsMoveIsNotStored) {
  syncInitial();
  const QString image = db::getImagePath("L1", "N1", "A1", "jpg");
  const QString thumbnail = db::getThumbnailPath("L1", "N1", "A1");
  for (const QString& name : {image, thumbnail}) ASSERT_TRUE(writePhoto(name));
  // The move fails with the rest of its result: the rows still name L1.
  answerNext(answer(
      {result("delta", kT1, {},
              {{"job_sites", {lot("L1b", 3, 2, "1", 4)}}, {"community_accounts", {communityAccount(6, 3, 2)}}})}));
  EXPECT_THAT(syncFailure(), ::testing::HasSubstr("UNIQUE"));
  EXPECT_EQ(texts("SELECT job_site_id_external FROM JobSiteNoteAttachment"), QStringList{"L1"});
  EXPECT_TRUE(QFile::exists(image));
  EXPECT_TRUE(QFile::exists(thumbnail));

  answerNext(answer({result("delta", kT1, {}, {{"job_sites", {lot("L1b", 3, 2, "1", 4)}}})}));
  syncNow();
  EXPECT_EQ(texts("SELECT job_site_id_external FROM JobSiteNoteAttachment"), QStringList{"L1b"});
  EXPECT_FALSE(QFile::exists(image));
  EXPECT_FALSE(QFile::exists(thumbnail));
  EXPECT_TRUE(QFile::exists(db::getImagePath("L1b", "N1", "A1", "jpg")));
  EXPECT_TRUE(QFile::exists(db::getThumbnailPath("L1b", "N1", "A1")));
}

// A full disk is no fault: the attempt ends cleanly without committing, the
// user is told once, nothing reaches the uncaught-error handler (nor the crash
// reports), and the next attempt after room returns stores the result; the
// disk counts as full until then.
TEST_F(SyncServiceTest, AFullDiskEndsTheAttemptCleanlyAndTheNextOneStoresTheResult) {
  const auto lotsNumbered = [](int n) {
    std::vector<Json> lots;
    for (int i = 0; i < n; ++i) lots.push_back(lot("M" + std::to_string(i), 3, 2, "m" + std::to_string(i)));
    return lots;
  };
  struct Case {
    const char* name;
    std::string answer;
    std::int64_t lotsAfter;
  };
  const std::vector<Case> cases{
      {"delta", answer({result("delta", kT1, {8}, {{"job_sites", lotsNumbered(300)}})}), 302},
      // The streamed first result of an answer, larger than the pages its
      // clearing frees: its transaction finds no room.
      {"initial",
       answer({result("initial", kT1, {8},
                      {{"markets", {market(1)}},
                       {"accounts", {account(2, 1)}},
                       {"communities", {community(3, 1)}},
                       {"job_sites", lotsNumbered(1500)}})}),
       1500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    syncInitial();
    int uncaught = 0;
    const auto previousHandler = setUncaughtErrorHandler([&uncaught](std::exception_ptr) { ++uncaught; });
    int told = 0;
    DiskFullNotices::instance().forgetFailures();
    const auto connection =
        QObject::connect(&DiskFullNotices::instance(), &DiskFullNotices::posted, [&told](const QString& message) {
          EXPECT_EQ(message, QString::fromUtf8(kDiskFullMessage));
          ++told;
        });
    // No room for a single page more.
    runTask(db->run<void>([](db::DbContext& context) {
      db::Statement pages = context.connection().prepare(QStringLiteral("PRAGMA page_count"));
      ASSERT_TRUE(pages.step());
      context.connection().exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages.columnInt(0)));
    }));
    answerNext(c.answer);
    EXPECT_EQ(syncFailure(), "(no failure)");
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(DiskFullNotices::instance().isFull());
    EXPECT_FALSE(sync->isSyncing());
    EXPECT_EQ(count("SELECT COUNT(*) FROM JobSite"), 2);
    EXPECT_EQ(storedServerTime(), QString::fromLatin1(kT0));

    runTask(db->run<void>([](db::DbContext& context) {
      context.connection().exec(QStringLiteral("PRAGMA max_page_count = 1073741823"));
    }));
    answerNext(c.answer);
    syncNow();
    EXPECT_EQ(count("SELECT COUNT(*) FROM JobSite"), c.lotsAfter);
    EXPECT_EQ(storedServerTime(), QString::fromLatin1(kT1));
    EXPECT_FALSE(DiskFullNotices::instance().isFull()) << "the sync wrote again";
    settle();
    EXPECT_EQ(uncaught, 0);
    QObject::disconnect(connection);
    setUncaughtErrorHandler(previousHandler);
  }
}

// A fetch whose connection the service cuts after reading it is one request
// of its attempt, which fails as the network's doing; the next attempt asks
// again.
TEST_F(SyncServiceTest, AFetchCutBeforeItsAnswerGoesOutOncePerAttempt) {
  FakeResponse cut;
  cut.closeBeforeHeaders = true;
  service.once("GET", QStringLiteral("/sync/fetch"), cut);
  EXPECT_THAT(syncFailure(), ::testing::HasSubstr("Connection closed before full header was received"));
  EXPECT_EQ(fetches().size(), 1);
  syncInitial();
  EXPECT_EQ(fetches().size(), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM JobSite"), 2);
}

TEST_F(SyncServiceTest, AStoredServerTimeIsOnDiskWhenTheAttemptEnds) {
  syncInitial();
  QFile file(SettingsStore::container(QStringLiteral("veltrix"), tempPath()).filePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(nlohmann::json::parse(file.readAll().toStdString()).value("lastSyncServerTime", ""), std::string(kT0));
}

TEST_F(SyncServiceTest, AnInitialSyncKeepsTheOutboxAndLogsNoRemovedAttachment) {
  syncInitial();
  exec(
      "INSERT INTO OutgoingItem (type, outgoing_type, entity_type, entity_id, priority, status, data) "
      "VALUES ('JobSiteUpdate', 1, 7, 'L1', 50, 0, '[]')");
  exec("INSERT INTO RemovedAttachment VALUES ('R1', 'N0', 'L0', 'jpg')");
  answerNext(answer({result("initial", kT1, {})}));
  syncNow();
  for (const char* table : {"Market", "Account", "Community", "CommunityAccount", "JobSite", "JobSiteTask",
                            "JobSiteNote", "JobSiteNoteAttachment"})
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 0) << table;
  EXPECT_EQ(count("SELECT COUNT(*) FROM OutgoingItem"), 1);
  EXPECT_EQ(texts("SELECT job_site_note_attachment_id_external FROM RemovedAttachment"), QStringList{"R1"});
  EXPECT_EQ(texts("SELECT value FROM DbSetting WHERE name = 'enable_removed_attachment_trigger'"), QStringList{"true"});
}

// Rows made here that the outbox still stands for, beside the sample's:
// a lot created offline (L9) with a note (N9) and its photo (A9), a not-sent
// note (N8) on a stored lot, an offline edit of the stored note N1, and a lot
// created offline whose creation the service has meanwhile stored (L2b).
// Stores a copy of a row with some columns changed.
void copyRow(SyncServiceTest& world, const char* table, const char* key, const char* from, const QString& changes) {
  world.exec(QStringLiteral("CREATE TEMP TABLE copied AS SELECT * FROM %1 WHERE %2 = '%3'").arg(table, key, from));
  world.exec(QStringLiteral("UPDATE copied SET %1").arg(changes));
  world.exec(QStringLiteral("INSERT INTO %1 SELECT * FROM copied").arg(table));
  world.exec(QStringLiteral("DROP TABLE copied"));
}

void addUnsentWork(SyncServiceTest& world) {
  const auto copy = [&world](const char* table, const char* key, const char* from, const QString& changes) {
    copyRow(world, table, key, from, changes);
  };
  copy("JobSite", "job_site_id_external", "L2", "job_site_id_external = 'L9', identifier = '9', sync_status = 0");
  copy("JobSite", "job_site_id_external", "L2", "job_site_id_external = 'L2b', identifier = '2b', sync_status = 0");
  copy("JobSiteNote", "job_site_note_id_external", "N1",
       "job_site_note_id_external = 'N9', job_site_id_external = 'L9', sync_status = 0, content = 'Offline'");
  copy("JobSiteNoteAttachment", "job_site_note_attachment_id_external", "A1",
       "job_site_note_attachment_id_external = 'A9', job_site_note_id_external = 'N9', job_site_id_external = 'L9', "
       "upload_status = 0, sync_status = 0");
  copy("JobSiteNote", "job_site_note_id_external", "N1",
       "job_site_note_id_external = 'N8', job_site_id_external = 'L2', sync_status = 0, send_status = 2");
  world.exec(
      "UPDATE JobSiteNote SET content = 'Edited offline', sync_status = 0 WHERE job_site_note_id_external = 'N1'");
  world.exec(
      "INSERT INTO OutgoingItem (group_key, type, outgoing_type, entity_type, entity_id, priority, status, data) "
      "VALUES (NULL, 'JobSiteCreate', 0, 7, 'L9', 50, 0, '[]'), "
      "('N9', 'JobSiteNoteCreate', 2, 18, 'N9', 50, 0, '[]'), "
      "('N9', 'JobSiteNoteAttachmentUpload', 5, 19, 'A9', 25, 0, '{}'), "
      "('N1', 'JobSiteNoteUpdate', 3, 18, 'N1', 50, 0, '[]'), "
      "(NULL, 'JobSiteUpdate', 1, 7, 'L1', 50, 0, '[]')");
}

// A full result first in its answer is written as it streams; a later one in one batch.
const struct FullSyncWay {
  const char* name;
  bool streamed;
} kFullSyncWays[] = {{"streamed", true}, {"after a delta", false}};

TEST_F(SyncServiceTest, AnInitialSyncKeepsWhatTheOutboxStillHasToSend) {
  for (const auto& c : kFullSyncWays) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM OutgoingItem");
    exec("DELETE FROM JobSite");
    exec("DELETE FROM RemovedAttachment");
    syncInitial();
    addUnsentWork(*this);
    // The service has L2b now, as its own; the note N1 as it was before the edit.
    Json next = result("initial", kT1, {},
                       {{"markets", {market(1)}},
                        {"accounts", {account(2, 1)}},
                        {"communities", {community(3, 1)}},
                        {"job_sites", {lot("L1", 3, 2, "1"), lot("L2", 3, 2, "2"), lot("L2b", 3, 2, "2b", 3)}},
                        {"job_site_notes", {note("N1", "L1")}},
                        {"job_site_note_attachments", {attachment("A1", "N1", "L1")}}});
    answerNext(c.streamed ? answer({next}) : answer({result("delta", kT1, {}), next}));
    syncNow();
    EXPECT_EQ(texts("SELECT job_site_id_external || ' ' || sync_status || ' ' || framing_status FROM JobSite "
                    "ORDER BY 1"),
              (QStringList{"L1 1 0", "L2 1 0", "L2b 1 3", "L9 0 0"}));
    EXPECT_EQ(texts("SELECT job_site_note_id_external || ' ' || job_site_id_external || ' ' || content || ' ' || "
                    "send_status FROM JobSiteNote ORDER BY 1"),
              (QStringList{"N1 L1 Edited offline 0", "N8 L2 Slab poured 2", "N9 L9 Offline 0"}));
    EXPECT_EQ(texts("SELECT job_site_note_attachment_id_external || ' ' || upload_status FROM JobSiteNoteAttachment "
                    "ORDER BY 1"),
              (QStringList{"A1 -1", "A9 0"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM OutgoingItem WHERE status = 0"), 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM RemovedAttachment"), 0);
    EXPECT_EQ(storedServerTime(), QString::fromLatin1(kT1));
  }
}

// The outbox keeps every sent item. A sync looks for the rows it must not
// write over, those of changes waiting or refused, without reading the sent
// ones: a delta and a full sync over the same unsent work take as many steps
// in every statement of theirs that names the outbox after a history of sent
// and canceled items of the same lots, notes and photos as without it. (The
// queries the pages and the upload indicator watch are the database's own
// tests'.)
TEST_F(SyncServiceTest, ASyncFindsTheUnsentChangesWithoutReadingTheSentOnes) {
  const auto stepsOfASync = [this](int history) {
    for (const char* table : {"OutgoingItem", "JobSite", "RemovedAttachment"})
      exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    exec("DELETE FROM DbSetting WHERE name <> 'enable_removed_attachment_trigger'");
    // Older than the unsent work, as a history is.
    exec(QStringLiteral(
             "WITH RECURSIVE n(i) AS (SELECT 0 WHERE %1 > 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) "
             "INSERT INTO OutgoingItem (group_key, type, outgoing_type, entity_type, entity_id, priority, status, "
             "data) SELECT CASE i % 4 WHEN 0 THEN NULL WHEN 1 THEN 'N1' WHEN 2 THEN 'N9' ELSE 'N8' END, 'T', "
             "CASE i % 4 WHEN 0 THEN 1 WHEN 1 THEN 3 WHEN 2 THEN 5 ELSE 2 END, "
             "CASE i % 4 WHEN 0 THEN 7 WHEN 2 THEN 19 ELSE 18 END, "
             "CASE i % 4 WHEN 0 THEN 'L1' WHEN 1 THEN 'N1' WHEN 2 THEN 'A9' ELSE 'N8' END, 50, "
             "CASE i / 4 % 2 WHEN 0 THEN 1 ELSE 3 END, '[]' FROM n")
             .arg(history));
    syncInitial();
    addUnsentWork(*this);
    // Refused: the not-sent note's creation and an edit of a lot.
    exec(
        "INSERT INTO OutgoingItem (group_key, type, outgoing_type, entity_type, entity_id, priority, status, data) "
        "VALUES ('N8', 'JobSiteNoteCreate', 2, 18, 'N8', 50, 2, '[]'), "
        "(NULL, 'JobSiteUpdate', 1, 7, 'L2', 50, 2, '[]')");
    test::OutboxStatementProbe probe;
    runTask(db->run<void>([&probe](db::DbContext& c) { probe.installOn(c); }));
    Json full = result("initial", kT1, {},
                       {{"markets", {market(1)}},
                        {"accounts", {account(2, 1)}},
                        {"communities", {community(3, 1)}},
                        {"job_sites", {lot("L1", 3, 2, "1"), lot("L2", 3, 2, "2")}},
                        {"job_site_notes", {note("N1", "L1")}},
                        {"job_site_note_attachments", {attachment("A1", "N1", "L1")}}});
    answerNext(answer({result("delta", kT1, {}, {{"job_site_notes", {note("N1", "L1")}}}), full}));
    syncNow();
    settle();
    runTask(db->run<void>([](db::DbContext& c) { test::OutboxStatementProbe::takeOffFrom(c); }));
    EXPECT_EQ(texts("SELECT content FROM JobSiteNote WHERE job_site_note_id_external = 'N1'"),
              QStringList{"Edited offline"});
    return probe.mostStepsOfWrites();
  };
  const auto alone = stepsOfASync(0);
  const auto afterHistory = stepsOfASync(600);
  EXPECT_EQ(afterHistory.size(), alone.size());
  for (const auto& [sql, steps] : alone) {
    const auto later = afterHistory.find(sql);
    ASSERT_NE(later, afterHistory.end()) << sql;
    EXPECT_EQ(later->second, steps) << "after 600 sent and canceled items:\n" << sql;
  }
}

TEST_F(SyncServiceTest, UnsentWorkWhoseParentTheServiceNoLongerHasDoesNotStopTheSync) {
  syncInitial();
  addUnsentWork(*this);
  // The community, and with it every lot, is no longer the user's.
  answerNext(answer({result("initial", kT1, {}, {{"markets", {market(1)}}})}));
  syncNow();
  EXPECT_EQ(count("SELECT COUNT(*) FROM JobSite"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM JobSiteNote"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Market"), 1);
  EXPECT_EQ(storedServerTime(), QString::fromLatin1(kT1));
}

// A lot made here that the service refused for its identifier (L7) is kept
// with its note, photo and queued changes; a full sync that holds the
// service's lot of that community and identifier (L7s) gives them to it.
TEST_F(SyncServiceTest, AFullSyncGivesAKeptLotsWorkToTheServicesLotOfItsIdentifier) {
  for (const auto& c : kFullSyncWays) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM OutgoingItem");
    exec("DELETE FROM JobSite");
    syncInitial();
    copyRow(*this, "JobSite", "job_site_id_external", "L2",
            "job_site_id_external = 'L7', identifier = '7', sync_status = 0");
    copyRow(*this, "JobSiteNote", "job_site_note_id_external", "N1",
            "job_site_note_id_external = 'N7', job_site_id_external = 'L7', sync_status = 0, content = 'Offline'");
    copyRow(*this, "JobSiteNoteAttachment", "job_site_note_attachment_id_external", "A1",
            "job_site_note_attachment_id_external = 'A7', job_site_note_id_external = 'N7', "
            "job_site_id_external = 'L7', upload_status = 0, sync_status = 0");
    exec(
        "INSERT INTO OutgoingItem (group_key, type, outgoing_type, entity_type, entity_id, priority, status, data) "
        "VALUES ('N7', 'JobSiteNoteCreate', 2, 18, 'N7', 50, 0, "
        "'[\"job_site_note_id_external\",\"N7\",\"job_site_id_external\",\"L7\"]'), "
        "('N7', 'JobSiteNoteAttachmentUpload', 5, 19, 'A7', 25, 0, '{\"path\":\"L7/N7.A7.jpg\"}')");
    const QString image = db::getImagePath("L7", "N7", "A7", "jpg");
    ASSERT_TRUE(writePhoto(image));

    Json next = initialResult(kT1);
    next["job_sites"].push_back(lot("L7s", 3, 2, "7", 2));
    answerNext(c.streamed ? answer({next}) : answer({result("delta", kT1, {}), next}));
    syncNow();
    EXPECT_EQ(texts("SELECT job_site_id_external || ' ' || sync_status || ' ' || framing_status FROM JobSite "
                    "ORDER BY 1"),
              (QStringList{"L1 1 0", "L2 1 0", "L7s 1 2"}));
    EXPECT_EQ(texts("SELECT job_site_note_id_external || ' ' || job_site_id_external || ' ' || content FROM "
                    "JobSiteNote ORDER BY 1"),
              (QStringList{"N1 L1 Slab poured", "N7 L7s Offline"}));
    EXPECT_EQ(texts("SELECT job_site_note_attachment_id_external || ' ' || job_site_id_external || ' ' || "
                    "upload_status FROM JobSiteNoteAttachment ORDER BY 1"),
              (QStringList{"A1 L1 -1", "A7 L7s 0"}));
    EXPECT_EQ(texts("SELECT data FROM OutgoingItem WHERE status = 0 ORDER BY item_id"),
              (QStringList{"[\"job_site_note_id_external\",\"N7\",\"job_site_id_external\",\"L7s\"]",
                           "{\"path\":\"L7s/N7.A7.jpg\"}"}));
    expectPhotoMoved(image, db::getImagePath("L7s", "N7", "A7", "jpg"));
    EXPECT_EQ(storedServerTime(), QString::fromLatin1(kT1));
  }
}

// A record naming an owner the client does not hold used to fail its whole
// result on a foreign key at every attempt: no later change arrived.
TEST_F(SyncServiceTest, RecordsWhoseOwnerIsNotStoredAreLeftOutAndLaterChangesArrive) {
  syncInitial();
  test::LogCapture log;
  // Beside records that fit: an attachment of a note never sent here, one
  // that moves a stored attachment to such a note, a note and a task of a
  // lot never sent, a lot of a community never sent.
  answerNext(answer({result(
      "delta", kT1, {6},
      {{"job_sites", {lot("L3", 3, 2, "3"), lot("L9", 99, 2, "9")}},
       {"job_site_tasks", {task(12, "L3"), task(13, "L-gone")}},
       {"job_site_notes", {note("N2", "L3"), note("N9", "L-gone")}},
       {"job_site_note_attachments",
        {attachment("A2", "N2", "L3"), attachment("A9", "N-gone", "L1"), attachment("A1", "N-gone", "L1")}}})}));
  EXPECT_EQ(syncFailure(), "(no failure)");
  EXPECT_EQ(texts("SELECT job_site_id_external FROM JobSite ORDER BY 1"), (QStringList{"L1", "L2", "L3"}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM JobSiteTask WHERE job_site_task_id IN (12, 13)"), 1);
  EXPECT_EQ(texts("SELECT job_site_note_id_external FROM JobSiteNote ORDER BY 1"), (QStringList{"N1", "N2"}));
  EXPECT_EQ(texts("SELECT job_site_note_attachment_id_external || ':' || job_site_note_id_external "
                  "FROM JobSiteNoteAttachment ORDER BY 1"),
            (QStringList{"A1:N1", "A2:N2"}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM RemovedAttachment"), 0);
  EXPECT_EQ(storedServerTime(), QString::fromLatin1(kT1));
  EXPECT_EQ(acks(2), (QList<QByteArray>{"[5]", "[6]"}));
  const QStringList lines = log.lines();
  EXPECT_TRUE(lines.filter(QStringLiteral("left out")).filter(QStringLiteral("A9")).size() == 1)
      << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.filter(QStringLiteral("Uncaught")).isEmpty());

  // The next change arrives.
  answerNext(answer({result("delta", kT2, {7}, {{"job_sites", {lot("L1", 3, 2, "1", 2)}}})}));
  EXPECT_EQ(syncFailure(), "(no failure)");
  EXPECT_EQ(count("SELECT framing_status FROM JobSite WHERE job_site_id_external = 'L1'"), 2);
  EXPECT_EQ(storedServerTime(), QString::fromLatin1(kT2));
}

// The same in a full sync, written while the answer streams in (its lists
// in any order) and as a later result of an answer.
TEST_F(SyncServiceTest, AFullSyncLeavesOutRecordsWhoseOwnerItDoesNotHold) {
  Json initial = initialResult();
  initial["job_site_notes"].push_back(note("N9", "L-gone"));
  initial["job_site_note_attachments"].push_back(attachment("A9", "N-gone", "L1"));
  initial["job_site_note_attachments"].push_back(attachment("A8", "N9", "L-gone"));
  initial["job_sites"].push_back(lot("L9", 99, 2, "9"));
  initial["job_site_tasks"].push_back(task(19, "L9"));
  const struct {
    const char* name;
    std::string body;
  } cases[] = {
      {"streamed", answer({initial})},
      {"a later result", answer({result("delta", kCreated, {}), initial})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answerNext(c.body);
    EXPECT_EQ(syncFailure(), "(no failure)");
    EXPECT_EQ(texts("SELECT job_site_id_external FROM JobSite ORDER BY 1"), (QStringList{"L1", "L2"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM JobSiteTask"), 2);
    EXPECT_EQ(texts("SELECT job_site_note_id_external FROM JobSiteNote"), QStringList{"N1"});
    EXPECT_EQ(texts("SELECT job_site_note_attachment_id_external FROM JobSiteNoteAttachment"), QStringList{"A1"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM RemovedAttachment"), 0);
    EXPECT_EQ(storedServerTime(), QString::fromLatin1(kT0));
  }
}

TEST_F(SyncServiceTest, WatchersOfTablesThatLostRowsHearOfIt) {
  // An initial result that leaves markets empty; a delta that only deletes
  // the community, whose lots go with it.
  const struct {
    const char* name;
    Json next;
    bool watchLots;
  } cases[] = {
      {"an initial result", result("initial", kT1, {}), false},
      {"a deleted community", result("delta", kT1, {}, {{"deleted_rows", {deleted(3, 3)}}}), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    syncInitial();
    std::vector<std::size_t> deliveries;
    auto record = [&deliveries](const auto& rows) { deliveries.push_back(rows.size()); };
    auto watch = c.watchLots ? db->jobSite().select().watch(record) : db->market().select().watch(record);
    ASSERT_TRUE(waitUntil([&] { return deliveries.size() == 1; }));
    EXPECT_GT(deliveries[0], 0u);
    answerNext(answer({c.next}));
    syncNow();
    ASSERT_TRUE(waitUntil([&] { return deliveries.size() == 2; }));
    EXPECT_EQ(deliveries[1], 0u);
  }
}

TEST_F(SyncServiceTest, AnUnknownResultTypeIsSkippedButAcknowledged) {
  syncInitial();
  answerNext(answer({result("partial", kT1, {3, 4}, {{"markets", {market(7)}}})}));
  syncNow();
  EXPECT_EQ(count("SELECT COUNT(*) FROM Market"), 1);
  EXPECT_EQ(storedServerTime(), QString::fromLatin1(kT0));
  EXPECT_EQ(acks(2), (QList<QByteArray>{"[3,4]", "[5]"}));
}

TEST_F(SyncServiceTest, AMalformedAnswerStoresNothing) {
  syncInitial();
  const struct {
    const char* name;
    std::string body;
  } cases[] = {
      {"not JSON", "{\"results\": [{\"sync_type\""},
      {"no server time", R"({"results":[{"sync_type":"delta","markets":[]}]})"},
      {"a record without its id", R"({"results":[{"sync_type":"delta","server_time":"2024-05-01T09:00:00Z",)"
                                  R"("markets":[{"market_name":"X"}]}]})"},
      {"no body", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answerNext(c.body);
    EXPECT_NE(syncFailure(), "(no failure)");
    EXPECT_FALSE(sync->isSyncing());
    EXPECT_EQ(storedServerTime(), QString::fromLatin1(kT0));
    EXPECT_EQ(count("SELECT COUNT(*) FROM JobSite"), 2);
  }
  EXPECT_EQ(acks(1), QList<QByteArray>{"[5]"});
}

TEST_F(SyncServiceTest, AFailingResultKeepsTheOnesBeforeIt) {
  // The second result links the builder to the community a second time.
  answerNext(answer(
      {initialResult(),
       result("delta", kT1, {8}, {{"markets", {market(9)}}, {"community_accounts", {communityAccount(6, 3, 2)}}})}));
  EXPECT_THAT(syncFailure(), ::testing::HasSubstr("UNIQUE"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM JobSite"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM Market"), 1);
  EXPECT_EQ(storedServerTime(), QString::fromLatin1(kT0));
  EXPECT_EQ(acks(1), QList<QByteArray>{"[5]"});
}

TEST_F(SyncServiceTest, A401FailsTheAttemptAndEndsTheSession) {
  syncInitial();
  service.once("GET", QStringLiteral("/sync/fetch"), FakeResponse::json("{\"detail\":\"expired\"}", 401));
  EXPECT_NE(syncFailure(), "(no failure)");
  EXPECT_EQ(session->revokes, 1);
  EXPECT_EQ(storedServerTime(), QString::fromLatin1(kT0));
  EXPECT_FALSE(sync->isSyncing());
}

TEST_F(SyncServiceTest, AnUnreadableServerTimeAsksForEverything) {
  getStorageInstance().writeString(SettingsKeys::kLastSyncServerTime, QStringLiteral("yesterday"));
  syncInitial();
  EXPECT_FALSE(fetches()[0].hasQuery(QStringLiteral("last_update")));
  EXPECT_EQ(storedServerTime(), QString::fromLatin1(kT0));
}

TEST_F(SyncServiceTest, AttemptsNeedASessionAndElevenSecondsOnTheMonotonicClock) {
  service.on("GET", QStringLiteral("/sync/fetch"), FakeResponse::json(R"({"results":[]})"));
  session->token.reset();
  runTask(sync->trySync());
  EXPECT_TRUE(fetches().isEmpty());

  session->token = QStringLiteral("t");
  runTask(sync->trySync());
  EXPECT_EQ(fetches().size(), 1);
  clock->advanceMillis(10'900);
  runTask(sync->trySync());
  EXPECT_EQ(fetches().size(), 1);
  clock->advanceMillis(100);
  runTask(sync->trySync());
  EXPECT_EQ(fetches().size(), 2);
  // Setting the wall clock back holds nothing up.
  clock->setUtcMicros(clock->nowUtcMicros() - 3600LL * 1'000'000);
  clock->advanceMillis(11'000);
  runTask(sync->trySync());
  EXPECT_EQ(fetches().size(), 3);
  // A reset lets the next attempt run at once.
  sync->resetLastSyncAttempt();
  runTask(sync->trySync());
  EXPECT_EQ(fetches().size(), 4);
}

TEST_F(SyncServiceTest, AnAttemptDuringAnotherReturnsAtOnce) {
  // The first attempt's answer waits until the second attempt has returned.
  bool answer = false;
  service.once("GET", QStringLiteral("/sync/fetch"),
               FakeResponse::json(R"({"results":[]})").when([&answer] { return answer; }));
  sync->resetLastSyncAttempt();
  auto first = sync->trySync();
  EXPECT_TRUE(sync->isSyncing());
  sync->resetLastSyncAttempt();
  runTask(sync->trySync());
  EXPECT_TRUE(sync->isSyncing());
  answer = true;
  runTask(std::move(first));
  EXPECT_FALSE(sync->isSyncing());
  EXPECT_EQ(fetches().size(), 1);
}

TEST_F(SyncServiceTest, StartingAsksForTheCrawlerCountAndSyncsOnlyWhenSignedIn) {
  service.on("GET", QStringLiteral("/sync/fetch"),
             FakeResponse::json(QByteArray::fromStdString(answer({initialResult()}))));
  service.on("GET", QStringLiteral("/crawler/community/pending"), FakeResponse::json("4"));
  for (bool signedIn : {false, true}) {
    SCOPED_TRACE(signedIn);
    if (signedIn) session->token = QStringLiteral("t");
    else session->token.reset();
    navigation->pendingCrawlerCount.set(0);
    const auto asked = service.requestsTo(QStringLiteral("/crawler/community/pending")).size();
    auto started = std::make_unique<SyncService>();
    started->onInit();
    ASSERT_TRUE(waitUntil([&] { return navigation->pendingCrawlerCount.get() == 4; }));
    ASSERT_TRUE(waitUntil([&] { return !started->isSyncing(); }));
    settle();
    EXPECT_EQ(service.requestsTo(QStringLiteral("/crawler/community/pending")).size(), asked + 1);
    EXPECT_EQ(fetches().size(), signedIn ? 1 : 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM JobSite"), signedIn ? 2 : 0);
  }
}

TEST_F(SyncServiceTest, ThePendingCrawlerCountFallsBackToZero) {
  const struct {
    const char* name;
    FakeResponse answer;
    int expected;
  } cases[] = {
      {"a number", FakeResponse::json("7"), 7},
      {"no body", FakeResponse::empty(), 0},
      {"an error", FakeResponse::json("{}", 500), 0},
      {"not a number", FakeResponse::json("\"many\""), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    navigation->pendingCrawlerCount.set(3);
    service.once("GET", QStringLiteral("/crawler/community/pending"), c.answer);
    runTask(sync->refreshPendingCrawlerCount());
    EXPECT_EQ(navigation->pendingCrawlerCount.get(), c.expected);
  }
}

}  // namespace
}  // namespace veltrix
