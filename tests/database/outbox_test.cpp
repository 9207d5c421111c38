// The outbox on a real file: the claim's band, order, group and entity rules,
// and the statements that read, rewrite and cancel queued items.

#include "support/app_db_fixture.h"

#include "database/schema.h"

#include <gmock/gmock.h>

#include <set>

namespace veltrix::db {
namespace {

using testing::AppDbTest;
using testing::Watcher;

// An outbox row relative to the present second. Given in the tables by its
// leading fields; the rest keep their defaults.
struct Item {
  Item(std::optional<QString> group = std::nullopt, EntityType entityType = EntityType::jobSite,
       std::optional<QString> entity = std::nullopt, std::int64_t priority = 50,
       OutgoingItemStatus status = OutgoingItemStatus::pending,
       std::optional<std::int64_t> lockExpiresIn = std::nullopt, std::optional<std::int64_t> retryIn = std::nullopt,
       std::int64_t failures = 0)
      : group(std::move(group)),
        entityType(entityType),
        entity(std::move(entity)),
        priority(priority),
        status(status),
        lockExpiresIn(lockExpiresIn),
        retryIn(retryIn),
        failures(failures) {}

  std::optional<QString> group;
  EntityType entityType = EntityType::jobSite;
  std::optional<QString> entity;
  std::int64_t priority = 50;
  OutgoingItemStatus status = OutgoingItemStatus::pending;
  std::optional<std::int64_t> lockExpiresIn;  // seconds from now; set means claimed
  std::optional<std::int64_t> retryIn;        // seconds from now
  std::int64_t failures = 0;
  OutgoingType type = OutgoingType::jobSiteUpdate;
};

class OutboxTest : public AppDbTest {
 protected:
  std::int64_t add(const Item& item) {
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    OutgoingItemCompanion c;
    c.groupKey = item.group;
    c.type = QStringLiteral("JobSiteUpdate");
    c.outgoingType = item.type;
    c.entityType = item.entityType;
    c.entityId = item.entity;
    c.priority = item.priority;
    c.maxFailureCount = 10;
    c.retryDelaySecs = 30;
    c.lockExpiresSecs = 3600;
    c.status = item.status;
    c.failureCount = item.failures;
    if (item.lockExpiresIn) {
      c.lockTime = std::optional<Timestamp>(testing::utcAt(now - 4000));
      c.lockExpiresTime = std::optional<Timestamp>(testing::utcAt(now + *item.lockExpiresIn));
    }
    if (item.retryIn) c.expiresRetryCutoff = std::optional<Timestamp>(testing::utcAt(now + *item.retryIn));
    c.data = QStringLiteral("[]");
    return run(db->outgoingItem().insert(c));
  }
  std::set<std::int64_t> claim(std::int64_t min, std::int64_t max, std::int64_t limit) {
    std::set<std::int64_t> ids;
    for (const auto& row : run(db->getNextOutgoingItems(min, max, limit).get())) ids.insert(row.itemId);
    return ids;
  }
  std::set<std::int64_t> claimAll() {
    auto ids = claim(50, 100, 2);
    auto low = claim(0, 49, 1);
    ids.insert(low.begin(), low.end());
    return ids;
  }
};

const QString kNote = QStringLiteral("N1");
const QString kLot = QStringLiteral("L1");

struct ClaimCase {
  const char* name;
  std::vector<Item> items;
  std::set<std::int64_t> claimed;  // positions in `items`, from 1
};

TEST_F(OutboxTest, ClaimRules) {
  const auto pending = OutgoingItemStatus::pending;
  const std::vector<ClaimCase> cases{
      {"a note's creation holds back its uploads",
       {{kNote, EntityType::jobSiteNote, kNote, 50},
        {kNote, EntityType::jobSiteNoteAttachment, QStringLiteral("A1"), 25}},
       {1}},
      {"a sent creation holds nothing back",
       {{kNote, EntityType::jobSiteNote, kNote, 50, OutgoingItemStatus::success},
        {kNote, EntityType::jobSiteNoteAttachment, QStringLiteral("A1"), 25}},
       {2}},
      {"an earlier item waiting for its retry holds back its group",
       {{kNote, EntityType::jobSiteNote, kNote, 50, pending, std::nullopt, 600},
        {kNote, EntityType::jobSiteNote, QStringLiteral("other"), 50}},
       {}},
      {"an earlier item waiting for its retry holds back its entity",
       {{std::nullopt, EntityType::jobSite, kLot, 50, pending, std::nullopt, 600},
        {std::nullopt, EntityType::jobSite, kLot}},
       {}},
      {"a claimed earlier item holds back its entity",
       {{std::nullopt, EntityType::jobSite, kLot, 50, pending, 600}, {std::nullopt, EntityType::jobSite, kLot}},
       {}},
      {"failed and canceled items hold nothing back",
       {{std::nullopt, EntityType::jobSite, kLot, 50, OutgoingItemStatus::failed},
        {std::nullopt, EntityType::jobSite, kLot, 50, OutgoingItemStatus::canceled},
        {std::nullopt, EntityType::jobSite, kLot}},
       {3}},
      {"two updates of one lot go oldest first, whatever their priority",
       {{std::nullopt, EntityType::jobSite, kLot, 50}, {std::nullopt, EntityType::jobSite, kLot, 90}},
       {1}},
      {"the same id of another entity kind is independent",
       {{std::nullopt, EntityType::jobSite, QStringLiteral("X")},
        {std::nullopt, EntityType::jobSiteNote, QStringLiteral("X")}},
       {1, 2}},
      {"items without group and entity id are independent",
       {{std::nullopt, EntityType::jobSite, std::nullopt}, {std::nullopt, EntityType::jobSite, std::nullopt}},
       {1, 2}},
      {"priorities outside both bands are never claimed",
       {{std::nullopt, EntityType::jobSite, QStringLiteral("a"), -1},
        {std::nullopt, EntityType::jobSite, QStringLiteral("b"), 101}},
       {}},
      {"a lapsed claim is claimed again, a live one is not",
       {{std::nullopt, EntityType::jobSite, QStringLiteral("a"), 50, pending, -10},
        {std::nullopt, EntityType::jobSite, QStringLiteral("b"), 50, pending, 600}},
       {1}},
      {"a passed retry time is due, a future one is not",
       {{std::nullopt, EntityType::jobSite, QStringLiteral("a"), 50, pending, std::nullopt, -5},
        {std::nullopt, EntityType::jobSite, QStringLiteral("b"), 50, pending, std::nullopt, 600}},
       {1}},
      {"highest priority first, then fewest failures, two at most in the high band",
       {{std::nullopt, EntityType::jobSite, QStringLiteral("a"), 60, pending, std::nullopt, std::nullopt, 3},
        {std::nullopt, EntityType::jobSite, QStringLiteral("b"), 60, pending, std::nullopt, std::nullopt, 1},
        {std::nullopt, EntityType::jobSite, QStringLiteral("c"), 80, pending, std::nullopt, std::nullopt, 5}},
       {2, 3}},
      {"the low band takes one",
       {{std::nullopt, EntityType::jobSite, QStringLiteral("a"), 25},
        {std::nullopt, EntityType::jobSite, QStringLiteral("b"), 25, pending, std::nullopt, std::nullopt, 1}},
       {1}},
  };
  for (const auto& c : cases) {
    exec(QStringLiteral("DELETE FROM OutgoingItem"));
    std::vector<std::int64_t> ids;
    for (const auto& item : c.items) ids.push_back(add(item));
    std::set<std::int64_t> expected;
    for (auto position : c.claimed) expected.insert(ids[std::size_t(position - 1)]);
    EXPECT_EQ(claimAll(), expected) << c.name;
  }
}

TEST_F(OutboxTest, EqualItemsAreClaimedOldestFirstWithOrWithoutTheOutboxIndices) {
  for (const bool withIndices : {true, false}) {
    SCOPED_TRACE(withIndices ? "with the indices" : "without them");
    if (!withIndices) {
      for (const auto& statement : addedIndexStatements())
        exec(QStringLiteral("DROP INDEX IF EXISTS ") + statement.section(QLatin1Char(' '), 5, 5));
    }
    exec(QStringLiteral("DELETE FROM OutgoingItem"));
    // Lot A twice: its second update waits for the first.
    std::vector<std::int64_t> ids;
    for (const char* lot : {"A", "B", "A", "C", "D", "E"})
      ids.push_back(add({std::nullopt, EntityType::jobSite, QString::fromLatin1(lot)}));
    EXPECT_EQ(claim(50, 100, 2), (std::set<std::int64_t>{ids[0], ids[1]}));
    EXPECT_EQ(claim(50, 100, 2), (std::set<std::int64_t>{ids[3], ids[4]}));
  }
}

TEST_F(OutboxTest, ClaimLocksRowsForTheirOwnDurationAndTellsWatchers) {
  const auto id = add({std::nullopt, EntityType::jobSite, kLot});
  Watcher<PendingOutgoingItem> pending;
  pending.watch(db->getPendingOutgoingItems());
  ASSERT_TRUE(pending.waitFor(1));

  const auto claimed = run(db->getNextOutgoingItems(50, 100, 2).get());
  ASSERT_EQ(claimed.size(), 1u);
  const auto& row = claimed[0];
  EXPECT_EQ(row.itemId, id);
  ASSERT_TRUE(row.lockTime && row.lockExpiresTime);
  EXPECT_EQ(row.lockExpiresTime->unixSeconds() - row.lockTime->unixSeconds(), 3600);
  EXPECT_FALSE(row.lockTime->isUtc());  // Unix seconds read back as local time
  EXPECT_NEAR(double(row.lockTime->unixSeconds()), double(QDateTime::currentSecsSinceEpoch()), 5);
  EXPECT_TRUE(claim(50, 100, 2).empty());
  EXPECT_TRUE(pending.waitFor(2));
  // The claim skips the disk sync for itself only: every later commit is synced.
  const auto level = run(db->run<std::int64_t>([](DbContext& c) {
    Statement st = c.connection().prepare(QStringLiteral("PRAGMA synchronous"));
    return st.step() ? st.columnInt(0) : -1;
  }));
  EXPECT_EQ(level, 2) << "FULL";
  EXPECT_THROW(db->getNextOutgoingItems(0, 1, 1).watch([](const auto&) {}), std::logic_error);
}

TEST_F(OutboxTest, PendingItemsOfALotIncludeClaimedOnesAndLeaveFinishedOnes) {
  const auto first = add({std::nullopt, EntityType::jobSite, kLot, 50, OutgoingItemStatus::pending, 600});
  add({std::nullopt, EntityType::jobSite, kLot, 50, OutgoingItemStatus::success});
  add({std::nullopt, EntityType::jobSite, kLot, 50, OutgoingItemStatus::failed});
  add({std::nullopt, EntityType::jobSite, kLot, 50, OutgoingItemStatus::canceled});
  add({std::nullopt, EntityType::jobSite, QStringLiteral("other")});
  Item create{std::nullopt, EntityType::jobSite, kLot};
  create.type = OutgoingType::jobSiteCreate;
  add(create);
  const auto last = add({std::nullopt, EntityType::jobSite, kLot});

  const auto forLot = run(db->getPendingOutgoingItemsForId(OutgoingType::jobSiteUpdate, kLot).get());
  ASSERT_EQ(forLot.size(), 2u);
  EXPECT_EQ(forLot[0].itemId, first);
  EXPECT_EQ(forLot[1].itemId, last);
  EXPECT_EQ(forLot[1].entityId, kLot);
  EXPECT_EQ(run(db->getPendingOutgoingItems().get()).size(), 3u);
}

TEST_F(OutboxTest, NoteEditsRewriteOnlyAnUnclaimedCreateAndCancelTheRightItems) {
  Item create{kNote, EntityType::jobSiteNote, kNote};
  create.type = OutgoingType::jobSiteNoteCreate;
  const auto createId = add(create);
  Item update{kNote, EntityType::jobSiteNote, kNote};
  update.type = OutgoingType::jobSiteNoteUpdate;
  const auto updateId = add(update);
  Item sentUpdate = update;
  sentUpdate.status = OutgoingItemStatus::success;
  const auto sentUpdateId = add(sentUpdate);
  Item upload{kNote, EntityType::jobSiteNoteAttachment, QStringLiteral("A1"), 25};
  upload.type = OutgoingType::jobSiteNoteAttachmentUpload;
  upload.retryIn = 600;
  const auto uploadId = add(upload);
  upload.retryIn.reset();
  upload.lockExpiresIn = 600;  // being sent right now
  const auto claimedUploadId = add(upload);

  EXPECT_EQ(run(db->tryUpdateUnsyncedCreateNote(QStringLiteral("[\"edited\"]"), kNote).run()), 1);
  EXPECT_EQ(run(db->cancelUnsyncedNoteUpdate(kNote).run()), 1);
  EXPECT_EQ(run(db->cancelAttachmentUploads(kNote).run()), 2);

  const auto rows = run(db->outgoingItem().select({}, {}, QStringLiteral("item_id")).get());
  std::map<std::int64_t, OutgoingItemData> byId;
  for (const auto& r : rows) byId[r.itemId] = r;
  EXPECT_EQ(byId[createId].data, QStringLiteral("[\"edited\"]"));
  EXPECT_EQ(byId[createId].status, OutgoingItemStatus::pending);
  EXPECT_EQ(byId[updateId].status, OutgoingItemStatus::canceled);
  EXPECT_EQ(byId[sentUpdateId].status, OutgoingItemStatus::success);
  EXPECT_EQ(byId[uploadId].status, OutgoingItemStatus::canceled);
  EXPECT_EQ(byId[claimedUploadId].status, OutgoingItemStatus::canceled);

  // A create item being sent is not rewritten.
  exec(QStringLiteral("DELETE FROM OutgoingItem"));
  create.lockExpiresIn = 600;
  add(create);
  EXPECT_EQ(run(db->tryUpdateUnsyncedCreateNote(QStringLiteral("[]"), kNote).run()), 0);
}

TEST_F(OutboxTest, UploadCountsAndTheRetryReset) {
  Watcher<UploadCountResults> counts;
  counts.watch(db->getUploadCounts());
  ASSERT_TRUE(counts.waitFor(1));
  ASSERT_EQ(counts.rows.size(), 1u);
  EXPECT_EQ(counts.rows[0], (UploadCountResults{0, 0}));

  Item upload{kNote, EntityType::jobSiteNoteAttachment, QStringLiteral("A1"), 25};
  upload.type = OutgoingType::jobSiteNoteAttachmentUpload;
  upload.retryIn = 600;
  add(upload);
  upload.entity = QStringLiteral("A2");
  upload.group = QStringLiteral("N2");
  add(upload);
  upload.retryIn.reset();
  upload.entity = QStringLiteral("A3");
  upload.group = QStringLiteral("N3");
  add(upload);
  ASSERT_TRUE(test::waitUntil([&] { return counts.rows[0] == UploadCountResults{2, 1}; }));

  EXPECT_EQ(claim(0, 49, 1).size(), 1u);
  run(db->resetPendingUploadRetryDelay().run());
  ASSERT_TRUE(test::waitUntil([&] { return counts.rows[0] == UploadCountResults{0, 3}; }));
  EXPECT_EQ(claim(0, 49, 5).size(), 2u);
}

}  // namespace
}  // namespace veltrix::db
