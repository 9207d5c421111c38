// Hostile answers of the service: each must end in a clear error and leave
// the database, the settings and the files on disk as they were.

#include "controllers/sync_service.h"
#include "controllers/thumbnail_archive.h"
#include "database/app_paths.h"
#include "support/sync_fixture.h"
#include "sync_samples.h"

#include <QBuffer>
#include <QDirIterator>
#include <QtEndian>

#include <gmock/gmock.h>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace veltrix {
namespace {

using namespace std::chrono_literals;
using namespace test::samples;
using test::FakeResponse;
using test::runTask;
using test::zipOf;
using ::testing::HasSubstr;

// Two levels give "[[]]", so the text is well-formed JSON at every depth and only the nesting, or
// the kind of the outermost value, can be the reason to refuse it.
std::string deeplyNested(int levels) {
  return std::string(std::size_t(levels), '[') + std::string(std::size_t(levels), ']');
}

// Every test starts from a client that has already synced once: one market, one account, kT0 as
// the stored server time and one acknowledgement sent. A refused answer is then proved harmless by
// finding exactly these values again, which an empty database could not show as well.
class HostileAnswersTest : public test::SyncWorld {
 protected:
  void SetUp() override {
    SyncWorld::SetUp();
    service.on("POST", QStringLiteral("/sync/ack"), FakeResponse::empty());
    service.on("GET", QStringLiteral("/crawler/community/pending"), FakeResponse::json("0"));
    sync = std::make_unique<SyncService>();
    // The good answer has to be queued before trySync runs, since the sync asks for it at once.
    // Its time kT0 and its single market and account are the baseline that the tests compare with.
    service.once("GET", QStringLiteral("/sync/fetch"),
                 FakeResponse::json(QByteArray::fromStdString(answer(
                     {result("initial", kT0, {5}, {{"markets", {market(1)}}, {"accounts", {account(2, 1)}}})}))));
    sync->resetLastSyncAttempt();
    runTask(sync->trySync());
  }
  void TearDown() override {
    settle();
    // Without this reset the sync service would live until the fixture's destructor, which runs
    // after SyncWorld::TearDown has already taken its surroundings down.
    sync.reset();
    SyncWorld::TearDown();
  }
  std::string syncFailure() { return attemptFailure(*sync); }

  std::unique_ptr<SyncService> sync;
};

// Runs every bad answer through the same client, one after the other, so each case also shows that
// the failure before it left the client able to sync again. The expected error text differs by the
// stage that refuses the answer: size limit, parser, decoding of the records, status code, timeout
// or redirect.
TEST_F(HostileAnswersTest, HostileSyncAnswersFailClearlyAndStoreNothing) {
  // A delta the client would accept. Where a case carries it, only the way it is delivered can be
  // at fault, and if it were stored the market count would rise to 2 and the server time would
  // move to kT1.
  const std::string valid = answer({result("delta", kT1, {9}, {{"markets", {market(7)}}})});
  // A second server on its own port is another origin. It offers the valid delta, so a client that
  // followed the redirect would succeed and give itself away.
  test::FakeService elsewhere;
  ASSERT_TRUE(elsewhere.start());
  elsewhere.on("GET", "/sync/fetch", FakeResponse::json(QByteArray::fromStdString(valid)));

  // An answer that starts well and never ends.
  FakeResponse endless = FakeResponse::json(R"({"results":[)");
  // 64 << 20 is 67108864 bytes, 64 times the limit set below.
  endless.streamed = qint64(64) << 20;
  endless.streamByte = ' ';
  // Blanks before a JSON value are legal, so these 2 MiB do not make the text invalid; the size
  // alone must get it refused.
  FakeResponse longerThanAllowed = FakeResponse::json(QByteArray(2 << 20, ' ') + QByteArray::fromStdString(valid));
  FakeResponse drip = FakeResponse::json(QByteArray::fromStdString(valid));
  drip.drip = 40ms;
  FakeResponse html = FakeResponse::bytes("<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html");
  // The page speaks of 502 while the status sent is 500. The expected error quotes 500, so it has
  // to come from the status and not from the body.
  html.status = 500;
  // The bytes 0xFF and 0xFE never occur in valid UTF-8. They sit inside the string "delta", where
  // the JSON structure around them stays intact. They are joined in separately because a raw
  // literal does not process escapes.
  const QByteArray invalidUtf8 = R"({"results":[{"sync_type":"del)" + QByteArray("\xff\xfe") +
                                 R"(ta","server_time":"2024-05-01T09:00:00Z","markets":[]}]})";

  // Each error is a fragment that must appear in the failure text, not the whole of it. The market
  // id 18446744073709551615 is 2^64 - 1, above the signed 64-bit maximum of 9223372036854775807,
  // so it must be refused rather than wrapped to -1.
  const struct {
    const char* name;
    FakeResponse answer;
    const char* error;  // part of the error text the caller sees
  } cases[] = {
      {"an endless body", endless, "larger than the 1048576 bytes"},
      {"a body longer than allowed", longerThanAllowed, "larger than the 1048576 bytes"},
      {"results that are an object", FakeResponse::json(R"({"results":{"sync_type":"delta"}})"), "SyncResponse"},
      {"a sync key that is text",
       FakeResponse::json(R"({"results":[{"sync_type":"delta","server_time":"2024-05-01T09:00:00Z",)"
                          R"("sync_keys":["9"],"markets":[]}]})"),
       "SyncResults"},
      {"a market id out of range",
       FakeResponse::json(R"({"results":[{"sync_type":"delta","server_time":"2024-05-01T09:00:00Z",)"
                          R"("markets":[{"market_id":18446744073709551615}]}]})"),
       "64-bit"},
      {"deep nesting",
       FakeResponse::json(QByteArray::fromStdString(R"({"results":[],"x":)" + deeplyNested(100000) + "}")),
       "nests deeper than 256"},
      {"nothing but nesting", FakeResponse::json(QByteArray::fromStdString(deeplyNested(100000))), "SyncResponse"},
      {"deep nesting inside a record",
       FakeResponse::json(
           QByteArray::fromStdString(R"({"results":[{"sync_type":"delta","extra":)" + deeplyNested(5000) + "}]}")),
       "nests deeper than 256"},
      {"invalid UTF-8", FakeResponse::json(invalidUtf8), "Invalid JSON text"},
      {"an HTML error page", html, "status code of 500"},
      {"a slow drip", drip, "took longer than 0:00:00.300000 to receive data"},
      {"a redirect to another host",
       FakeResponse::empty(302).header("Location", (elsewhere.baseUrl() + "/sync/fetch").toUtf8()),
       "Redirect to another origin refused"},
  };
  // 1 << 20 is the 1048576 that the two size errors quote. It is set after SetUp's sync and holds
  // for all the cases.
  api->client().options().maxAnswerBytes = 1 << 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew on each pass so that the short limit does not carry over to the redirect case after
    // the drip. The 300ms appear in the expected text as 0:00:00.300000. The string_view makes
    // this a comparison of text; two const char* would compare addresses.
    api->client().options().receiveTimeout = std::string_view(c.name) == "a slow drip" ? 300ms : 100s;
    service.once("GET", QStringLiteral("/sync/fetch"), c.answer);
    EXPECT_THAT(syncFailure(), HasSubstr(c.error));
    EXPECT_FALSE(sync->isSyncing());
    // A server time that moved on would claim a result that was never stored.
    EXPECT_EQ(storedServerTime(), QString::fromLatin1(kT0));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Market"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Account"), 1);
  }
  // The endless body was refused while it arrived, not read to its end.
  EXPECT_TRUE(elsewhere.requests().isEmpty());
  // The one acknowledgement belongs to the sync in SetUp; none of the twelve refused answers may
  // add another.
  EXPECT_EQ(service.requestsTo(QStringLiteral("/sync/ack")).size(), 1);
}

TEST_F(HostileAnswersTest, AnEndlessAnswerIsCutOffWhileItArrives) {
  // Blanks after a good start decode on and on: the answer's limit ends it.
  FakeResponse blanks = FakeResponse::json(R"({"results":[)");
  // 1 << 30 is 1073741824 bytes, 1024 times the limit of this case.
  blanks.streamed = qint64(1) << 30;
  blanks.streamByte = ' ';
  // Text that fails to decode from its first byte: the decoding's error ends
  // it, whatever the limit.
  FakeResponse garbage;
  garbage.streamed = qint64(1) << 30;
  const struct {
    const char* name;
    FakeResponse answer;
    std::optional<qint64> limit;
    const char* error;
  } cases[] = {
      {"blanks without end", blanks, qint64(1) << 20, "larger than"},
      {"garbage without end", garbage, std::nullopt, "Invalid JSON text (at byte 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With nullopt no size limit applies, so the garbage case can only end through the decoding
    // error.
    api->client().options().maxAnswerBytes = c.limit;
    service.once("GET", QStringLiteral("/sync/fetch"), c.answer);
    EXPECT_THAT(syncFailure(), HasSubstr(c.error));
    // What went out is bounded by the sockets' and the reader's buffers, far
    // below the gigabyte offered.
    EXPECT_LT(service.streamedBytes(), qint64(64) << 20);
    EXPECT_EQ(storedServerTime(), QString::fromLatin1(kT0));
  }
}

// ---- ZIP answers whose entries lie about their sizes

// The archive with the uncompressed size of its entry `index` changed, in
// its local header and in the central directory alike.
QByteArray withDeclaredSize(QByteArray zip, int index, quint32 declared) {
  // Starting from -1 makes the first search begin at byte 0, so index 1 stops at the second
  // header. The search runs over raw bytes: the entry must exist, and entry contents must not
  // happen to contain the signature. The size is written as four little-endian bytes, as ZIP
  // stores it, into the function's own copy of the archive.
  auto patch = [&](const QByteArray& signature, int offset) {
    qsizetype at = -1;
    for (int i = 0; i <= index; ++i) at = zip.indexOf(signature, at + 1);
    EXPECT_GE(at, 0);
    qToLittleEndian(declared, zip.data() + at + offset);
  };
  // The uncompressed size lies 22 bytes into a local header and 24 bytes into a central directory
  // record. Patching both keeps the two in agreement, so a mere comparison of them would not
  // reveal the lie.
  patch(QByteArray("PK\x03\x04", 4), 22);
  patch(QByteArray("PK\x01\x02", 4), 24);
  return zip;
}

TEST(ThumbnailArchiveTest, EntriesLyingAboutTheirSizesRefuseTheWholeAnswer) {
  const QByteArray image(3000, 'w');
  const QByteArray honest = zipOf({{"T1", "WEBP-1"}, {"T2", image}});
  const QSet<QString> wanted{"T1", "T2"};
  // The unpatched archive must yield both entries; otherwise the refusals below could have some
  // other cause than the changed size.
  ASSERT_EQ(readThumbnailEntries(honest, wanted).size(), 2u);
  // Only T2, at index 1, is altered. It really unpacks to 3000 bytes, and T1 stays correct in
  // every case, yet the whole read has to throw instead of returning T1 alone.
  const struct {
    const char* name;
    QByteArray archive;
  } cases[] = {
      {"smaller than it unpacks", withDeclaredSize(honest, 1, 100)},
      {"larger than it unpacks", withDeclaredSize(honest, 1, 5000)},
      {"larger than any thumbnail", withDeclaredSize(honest, 1, 0xFFFFFFF0u)},
      {"empty", withDeclaredSize(honest, 1, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(readThumbnailEntries(c.archive, wanted), ThumbnailArchiveError);
  }
}

TEST_F(HostileAnswersTest, ALyingThumbnailArchiveWritesNoFileAndNoStatus) {
  // These are the values of the four created and updated columns, shared by all the inserts below.
  const QString created = QStringLiteral("'2024-04-01T08:00:00.000Z', 1, '2024-04-01T08:00:00.000Z', 1");
  exec(QStringLiteral("INSERT INTO Community (community_id, market_id, community_name, created_at, created_by, "
                      "updated_at, updated_by) VALUES (1, 1, 'Mueller', %1)")
           .arg(created));
  exec(QStringLiteral("INSERT INTO JobSite (job_site_id_external, community_id, account_id, identifier, "
                      "identifier_method, created_at, created_by, updated_at, updated_by) "
                      "VALUES ('L1', 1, 2, 'L1', 0, %1)")
           .arg(created));
  exec(QStringLiteral("INSERT INTO JobSiteNote (job_site_note_id_external, job_site_id_external, category, "
                      "created_at, created_by, updated_at, updated_by) VALUES ('N1', 'L1', 0, %1)")
           .arg(created));
  // Both attachments start with thumbnail_status 0, which is what the count after the failed
  // download looks for.
  for (const char* id : {"T1", "T2"})
    exec(QStringLiteral("INSERT INTO JobSiteNoteAttachment (job_site_note_attachment_id_external, "
                        "job_site_note_id_external, job_site_id_external, file_extension, attachment_status, "
                        "thumbnail_status, created_at, created_by, updated_at, updated_by) "
                        "VALUES ('%1', 'N1', 'L1', 'jpg', 1, 0, %2)")
             .arg(QLatin1String(id), created));
  setOnline(true);
  // T1 is correct and comes first; T2 claims 100 bytes but holds 3000. Code that wrote each entry
  // as it read it would already have saved T1 before meeting the bad one.
  service.on("GET", QStringLiteral("/jobsite/note/thumbnails"),
             FakeResponse::bytes(withDeclaredSize(zipOf({{"T1", "WEBP-1"}, {"T2", QByteArray(3000, 'w')}}), 1, 100),
                                 "application/zip"));
  EXPECT_THROW(runTask(attachments->startDownloads()), ThumbnailArchiveError);
  // Neither row may leave status 0, or it would speak of a thumbnail that is not on disk.
  EXPECT_EQ(count("SELECT COUNT(*) FROM JobSiteNoteAttachment WHERE thumbnail_status <> 0"), 0);
  EXPECT_FALSE(QFile::exists(db::getThumbnailPath("L1", "N1", "T1")));
  EXPECT_FALSE(QFile::exists(db::getThumbnailPath("L1", "N1", "T2")));
}

}  // namespace
}  // namespace veltrix
