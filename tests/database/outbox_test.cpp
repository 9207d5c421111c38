// The outbox on a real file: the claim's band, order, group and entity rules,
// and the statements that read, rewrite and cancel queued items.

#include "support/app_db_fixture.h"
#include "support/outbox_statement_probe.h"

#include "database/local_removal.h"
#include "database/outbox_refusal.h"
#include "database/schema.h"
#include "database/service_note_copy.h"

#include <gmock/gmock.h>

#include <set>

namespace veltrix::db {
namespace {

using testing::AppDbTest;
using testing::Watcher;

// An outbox row relative to the present second. Given in the tables by its
// leading fields; the rest keep their defaults.
struct Item {
  // The order of these parameters is what the tables rely on: {kNote, jobSiteNote, kNote, 50,
  // pending, nullopt, 600} is an unclaimed item whose retry comes in 600 seconds, and moving the
  // 600 one place forward would make it a claimed item instead. The outgoing type is not a
  // parameter, so a row that needs another one goes through ofType or sets the field afterwards.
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

  // Without a group and an entity id, an item is tied to no other: two such items are both claimed
  // in one round.
  std::optional<QString> group;
  EntityType entityType = EntityType::jobSite;
  std::optional<QString> entity;
  std::int64_t priority = 50;
  OutgoingItemStatus status = OutgoingItemStatus::pending;
  // A negative value is a claim that has lapsed: -10 means it ran out ten seconds ago, and the
  // item may be claimed again.
  std::optional<std::int64_t> lockExpiresIn;  // seconds from now; set means claimed
  // A negative value is a retry time already passed, so the item is due; no value means it was
  // never put off.
  std::optional<std::int64_t> retryIn;        // seconds from now
  std::int64_t failures = 0;
  OutgoingType type = OutgoingType::jobSiteUpdate;
};

class OutboxTest : public AppDbTest {
 protected:
  // Inserts the item and returns its row id. Items added later count as queued later, so the order
  // of the calls is part of each test's input.
  std::int64_t add(const Item& item) {
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    OutgoingItemCompanion c;
    c.groupKey = item.group;
    // This text stays the same for each row, whatever the item's type; the tests tell kinds of
    // change apart by outgoingType alone.
    c.type = QStringLiteral("JobSiteUpdate");
    c.outgoingType = item.type;
    c.entityType = item.entityType;
    c.entityId = item.entity;
    c.priority = item.priority;
    c.maxFailureCount = 10;
    c.retryDelaySecs = 30;
    // The claim adds this duration to its own lock time.
    // ClaimLocksRowsForTheirOwnDurationAndTellsWatchers expects exactly these 3600 seconds, so the
    // two must change together.
    c.lockExpiresSecs = 3600;
    c.status = item.status;
    c.failureCount = item.failures;
    // The lock time lies 4000 seconds back so that it comes before the expiry even for a lapsed
    // claim: with lockExpiresIn at -10 the claim runs from now - 4000 to now - 10. Both fields are
    // set together or not at all, as a real claim sets both.
    if (item.lockExpiresIn) {
      c.lockTime = std::optional<Timestamp>(testing::utcAt(now - 4000));
      c.lockExpiresTime = std::optional<Timestamp>(testing::utcAt(now + *item.lockExpiresIn));
    }
    if (item.retryIn) c.expiresRetryCutoff = std::optional<Timestamp>(testing::utcAt(now + *item.retryIn));
    c.data = QStringLiteral("[]");
    return run(db->outgoingItem().insert(c));
  }
  // Claiming writes: the rows returned are locked, so a second call with the same arguments gives
  // different rows. The ids come back as a set, so a test sees which items were taken but not in
  // which order the claim returned them.
  std::set<std::int64_t> claim(std::int64_t min, std::int64_t max, std::int64_t limit) {
    std::set<std::int64_t> ids;
    for (const auto& row : run(db->getNextOutgoingItems(min, max, limit).get())) ids.insert(row.itemId);
    return ids;
  }
  // One round over both bands: up to two items of priority 50 to 100, then one of 0 to 49. The
  // high band goes first, so its locks are already in place when the low band is read. Priorities
  // of -1 and 101 fall outside both calls.
  std::set<std::int64_t> claimAll() {
    auto ids = claim(50, 100, 2);
    auto low = claim(0, 49, 1);
    ids.insert(low.begin(), low.end());
    return ids;
  }
};

const QString kNote = QStringLiteral("N1");
const QString kLot = QStringLiteral("L1");

// One row of the claim table: the items in the order they are queued, and those that a single
// claimAll must take. Positions stand in for row ids, which are known only after the insert.
struct ClaimCase {
  const char* name;
  std::vector<Item> items;
  std::set<std::int64_t> claimed;  // positions in `items`, from 1
};

// Takes the item by value, so a braced list can be passed directly and a shared item is left
// unchanged.
Item ofType(Item item, OutgoingType type) {
  item.type = type;
  return item;
}

// Runs each case on an emptied outbox: queue the items in order, claim once over both bands,
// compare the ids. The expectation does not stop the loop, so one broken rule still lets the later
// cases report.
TEST_F(OutboxTest, ClaimRules) {
  const auto pending = OutgoingItemStatus::pending;
  const auto failed = OutgoingItemStatus::failed;
  // Group and entity are both the note, so this failed edit meets later edits through either of
  // them.
  const Item refusedEdit = ofType({kNote, EntityType::jobSiteNote, kNote, 50, failed}, OutgoingType::jobSiteNoteUpdate);
  // The upload shares only the group with its note, since its entity is the photo. Priority 25
  // puts it in the low band, which is why claimAll has to ask for both bands to see it.
  const Item upload = ofType({kNote, EntityType::jobSiteNoteAttachment, QStringLiteral("A1"), 25},
                             OutgoingType::jobSiteNoteAttachmentUpload);
  // The ordering case shows how the rules combine. Item 3 has priority 80 and goes first in spite
  // of its five failures; items 1 and 2 tie at 60, so the one with one failure beats the one with
  // three. The limit of two is then reached, which leaves {2, 3}. Age is weighed before priority
  // only within one entity: of two updates of one lot at 50 and 90, the older one at 50 is taken
  // and the other waits.
  const std::vector<ClaimCase> cases{
      {"a given-up note edit holds back the note's later photos and edits",
       {refusedEdit, upload, ofType({kNote, EntityType::jobSiteNote, kNote}, OutgoingType::jobSiteNoteUpdate)},
       {}},
      {"a given-up note edit holds back nothing queued before it, nor another note's changes",
       {upload, refusedEdit,
        ofType({QStringLiteral("N2"), EntityType::jobSiteNote, QStringLiteral("N2")}, OutgoingType::jobSiteNoteUpdate)},
       {1, 3}},
      {"a given-up note creation holds back the note's photos",
       {ofType({kNote, EntityType::jobSiteNote, kNote, 50, failed}, OutgoingType::jobSiteNoteCreate), upload},
       {}},
      {"a given-up photo holds back nothing of its note",
       {ofType({kNote, EntityType::jobSiteNoteAttachment, QStringLiteral("A0"), 25, failed},
               OutgoingType::jobSiteNoteAttachmentUpload),
        ofType({kNote, EntityType::jobSiteNote, kNote}, OutgoingType::jobSiteNoteUpdate)},
       {2}},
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
    // Rows left from the case before could hold back or crowd out this case's items, as many cases
    // use the same note and lot.
    exec(QStringLiteral("DELETE FROM OutgoingItem"));
    std::vector<std::int64_t> ids;
    for (const auto& item : c.items) ids.push_back(add(item));
    std::set<std::int64_t> expected;
    // Positions count from 1 and the vector from 0, so position 3 is ids[2].
    for (auto position : c.claimed) expected.insert(ids[std::size_t(position - 1)]);
    EXPECT_EQ(claimAll(), expected) << c.name;
  }
}

// With priority and failures equal, only age is left to decide. The order has to come from the
// statement itself and not from the index that happens to serve it, so the same claims are made
// again once the indices are gone.
TEST_F(OutboxTest, EqualItemsAreClaimedOldestFirstWithOrWithoutTheOutboxIndices) {
  // The round with the indices has to come first: dropping them is not undone within the test.
  for (const bool withIndices : {true, false}) {
    SCOPED_TRACE(withIndices ? "with the indices" : "without them");
    if (!withIndices) {
      // The index name is taken as the sixth word of the statement, where CREATE INDEX IF NOT
      // EXISTS puts it. With IF EXISTS a wrong word would drop nothing and raise no error, so the
      // second round would quietly repeat the first if the statements took another form.
      for (const auto& statement : addedIndexStatements())
        exec(QStringLiteral("DROP INDEX IF EXISTS ") + statement.section(QLatin1Char(' '), 5, 5));
    }
    exec(QStringLiteral("DELETE FROM OutgoingItem"));
    // Lot A twice: its second update waits for the first.
    std::vector<std::int64_t> ids;
    // The positions are A=0, B=1, A again=2, C=3, D=4, E=5.
    for (const char* lot : {"A", "B", "A", "C", "D", "E"})
      ids.push_back(add({std::nullopt, EntityType::jobSite, QString::fromLatin1(lot)}));
    // The second A is not a candidate yet, but the limit alone would also stop at the first two.
    EXPECT_EQ(claim(50, 100, 2), (std::set<std::int64_t>{ids[0], ids[1]}));
    // Here the wait shows: ids[2] is the oldest unclaimed row, yet the first A is still locked, so
    // the claim passes over it and takes C and D. E is left by the limit of two.
    EXPECT_EQ(claim(50, 100, 2), (std::set<std::int64_t>{ids[3], ids[4]}));
  }
}

TEST_F(OutboxTest, ClaimLocksRowsForTheirOwnDurationAndTellsWatchers) {
  const auto id = add({std::nullopt, EntityType::jobSite, kLot});
  Watcher<PendingOutgoingItem> pending;
  pending.watch(db->getPendingOutgoingItems());
  // The first result has to arrive before the claim; otherwise the second one awaited below could
  // not be put down to the claim's own write.
  ASSERT_TRUE(pending.waitFor(1));

  const auto claimed = run(db->getNextOutgoingItems(50, 100, 2).get());
  ASSERT_EQ(claimed.size(), 1u);
  const auto& row = claimed[0];
  EXPECT_EQ(row.itemId, id);
  ASSERT_TRUE(row.lockTime && row.lockExpiresTime);
  // The duration comes from the row's lockExpiresSecs, which add sets, and not from an argument of
  // the claim.
  EXPECT_EQ(row.lockExpiresTime->unixSeconds() - row.lockTime->unixSeconds(), 3600);
  EXPECT_FALSE(row.lockTime->isUtc());  // Unix seconds read back as local time
  // Five seconds of slack allow for a slow run between the claim and this line.
  EXPECT_NEAR(double(row.lockTime->unixSeconds()), double(QDateTime::currentSecsSinceEpoch()), 5);
  // The only item now has a live lock, so the same claim finds nothing.
  EXPECT_TRUE(claim(50, 100, 2).empty());
  EXPECT_TRUE(pending.waitFor(2));
  // The claim skips the disk sync for itself only: every later commit is synced.
  const auto level = run(db->run<std::int64_t>([](DbContext& c) {
    Statement st = c.connection().prepare(QStringLiteral("PRAGMA synchronous"));
    return st.step() ? st.columnInt(0) : -1;
  }));
  EXPECT_EQ(level, 2) << "FULL";
  // A claim changes the rows it returns, so it can be fetched once but not watched; asking for a
  // watch throws at the call.
  EXPECT_THROW(db->getNextOutgoingItems(0, 1, 1).watch([](const auto&) {}), std::logic_error);
}

TEST_F(OutboxTest, PendingItemsOfALotIncludeClaimedOnesAndLeaveFinishedOnes) {
  // Claimed for another 600 seconds but still pending in status, so it has to show up among the
  // lot's pending items.
  const auto first = add({std::nullopt, EntityType::jobSite, kLot, 50, OutgoingItemStatus::pending, 600});
  add({std::nullopt, EntityType::jobSite, kLot, 50, OutgoingItemStatus::success});
  add({std::nullopt, EntityType::jobSite, kLot, 50, OutgoingItemStatus::failed});
  add({std::nullopt, EntityType::jobSite, kLot, 50, OutgoingItemStatus::canceled});
  add({std::nullopt, EntityType::jobSite, QStringLiteral("other")});
  // Same lot and also pending, but of another outgoing type: it tests that the lookup filters by
  // type as well as by id.
  Item create{std::nullopt, EntityType::jobSite, kLot};
  create.type = OutgoingType::jobSiteCreate;
  add(create);
  const auto last = add({std::nullopt, EntityType::jobSite, kLot});

  const auto forLot = run(db->getPendingOutgoingItemsForId(OutgoingType::jobSiteUpdate, kLot).get());
  ASSERT_EQ(forLot.size(), 2u);
  // Oldest first: the claimed item was queued before the other one and keeps its place.
  EXPECT_EQ(forLot[0].itemId, first);
  EXPECT_EQ(forLot[1].itemId, last);
  EXPECT_EQ(forLot[1].entityId, kLot);
  // Seven rows were added and four of them have the status pending: the claimed update, the other
  // lot's update, the creation and the last update. This list returns three, so its size must not
  // be read as the number of rows with that status.
  EXPECT_EQ(run(db->getPendingOutgoingItems().get()).size(), 3u);
}

TEST_F(OutboxTest, NoteEditsRewriteOnlyAnUnclaimedCreateAndCancelTheRightItems) {
  Item create{kNote, EntityType::jobSiteNote, kNote};
  create.type = OutgoingType::jobSiteNoteCreate;
  const auto createId = add(create);
  Item update{kNote, EntityType::jobSiteNote, kNote};
  update.type = OutgoingType::jobSiteNoteUpdate;
  const auto updateId = add(update);
  // A sent twin of the pending update, with the same group, entity and type. Only its status can
  // keep it from being canceled below.
  Item sentUpdate = update;
  sentUpdate.status = OutgoingItemStatus::success;
  const auto sentUpdateId = add(sentUpdate);
  Item upload{kNote, EntityType::jobSiteNoteAttachment, QStringLiteral("A1"), 25};
  upload.type = OutgoingType::jobSiteNoteAttachmentUpload;
  upload.retryIn = 600;
  const auto uploadId = add(upload);
  // The same item is reused for a second row: the first upload waits for its retry, this one has
  // no retry time and holds a live lock.
  upload.retryIn.reset();
  upload.lockExpiresIn = 600;  // being sent right now
  const auto claimedUploadId = add(upload);

  // These statements return the number of rows they changed, which is how a caller learns whether
  // a creation was still there to be rewritten.
  EXPECT_EQ(run(db->tryUpdateUnsyncedCreateNote(QStringLiteral("[\"edited\"]"), kNote).run()), 1);
  EXPECT_EQ(run(db->cancelUnsyncedNoteUpdate(kNote).run()), 1);
  // Two, because canceling uploads ignores both the retry wait and the lock, unlike the rewrite of
  // a creation.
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
  // The only difference from the creation rewritten above is the live lock, so the 0 below comes
  // from the claim.
  create.lockExpiresIn = 600;
  add(create);
  EXPECT_EQ(run(db->tryUpdateUnsyncedCreateNote(QStringLiteral("[]"), kNote).run()), 0);
}

TEST_F(OutboxTest, UploadCountsAndTheRetryReset) {
  Watcher<UploadCountResults> counts;
  counts.watch(db->getUploadCounts());
  ASSERT_TRUE(counts.waitFor(1));
  // The counts come as one row even when the outbox is empty, so a reader needs no case for a
  // missing result.
  ASSERT_EQ(counts.rows.size(), 1u);
  EXPECT_EQ(counts.rows[0], (UploadCountResults{0, 0}));

  Item upload{kNote, EntityType::jobSiteNoteAttachment, QStringLiteral("A1"), 25};
  upload.type = OutgoingType::jobSiteNoteAttachmentUpload;
  upload.retryIn = 600;
  add(upload);
  // Each upload gets a note and photo of its own; within one group an earlier item waiting for its
  // retry would hold back the later ones and hide what the reset does.
  upload.entity = QStringLiteral("A2");
  upload.group = QStringLiteral("N2");
  add(upload);
  upload.retryIn.reset();
  upload.entity = QStringLiteral("A3");
  upload.group = QStringLiteral("N3");
  add(upload);
  // Two uploads wait for a retry and one is ready. Each insert can bring a new result, so the test
  // waits for the final value instead of checking the next one to arrive.
  ASSERT_TRUE(test::waitUntil([&] { return counts.rows[0] == UploadCountResults{2, 1}; }));

  // Takes A3, the only upload without a retry time ahead of it.
  EXPECT_EQ(claim(0, 49, 1).size(), 1u);
  run(db->resetPendingUploadRetryDelay().run());
  // The reset moves both waiting uploads to the second number. A3 is claimed by now and is still
  // counted there, hence 3 and not 2.
  ASSERT_TRUE(test::waitUntil([&] { return counts.rows[0] == UploadCountResults{0, 3}; }));
  // The limit would allow five, but A3 is still locked, so only the two uploads that were reset
  // are taken.
  EXPECT_EQ(claim(0, 49, 5).size(), 2u);
}

// The outbox keeps every sent item, so no statement on it may read them:
// the claim runs on the one database worker between every page read, and
// the pages' queries run again at each claim. The same live outbox (items
// queued, items held behind refused changes, refused changes with their
// reasons) is read once alone and once after a history of sent and
// canceled items of the same lots, notes and photos; every statement that
// names the outbox takes exactly as many steps both times.
class OutboxHistoryTest : public OutboxTest {
 protected:
  void SetUp() override {
    OutboxTest::SetUp();
    addOrganisation();
  }

  // Empties the outbox and the rows around it, then writes `history` sent
  // or canceled items, then the live outbox.
  void buildWorld(int history) {
    for (const char* table : {"OutgoingItem", "JobSiteNoteAttachment", "JobSiteNote", "JobSite", "DbSetting"})
      exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    // L1 is marked synced while L9 keeps the helper's default, to go with the refused creation
    // queued for L9 below.
    JobSiteCompanion synced = lot(QStringLiteral("L1"));
    synced.syncStatus = SyncStatus::synced;
    addLot(synced);
    addLot(lot(QStringLiteral("L9")));
    for (const auto& [noteId, lotId] : {std::pair{"N1", "L1"}, {"N2", "L1"}, {"N9", "L9"}}) {
      addNote(note(QString::fromLatin1(noteId), QString::fromLatin1(lotId)));
      // The photo id takes the second character of the note id, so N1 has A1. photoItem builds its
      // entity the same way; the two must agree, or the queued uploads would name photos that do
      // not exist.
      addAttachment(attachment(QStringLiteral("A") + QLatin1Char(noteId[1]), QString::fromLatin1(noteId),
                               QString::fromLatin1(lotId)));
    }
    const auto lotItem = [](const char* lotId, OutgoingType type, OutgoingItemStatus status) {
      return ofType({std::nullopt, EntityType::jobSite, QString::fromLatin1(lotId), 50, status}, type);
    };
    const auto noteItem = [](const char* noteId, OutgoingType type, OutgoingItemStatus status) {
      const QString id = QString::fromLatin1(noteId);
      return ofType({id, EntityType::jobSiteNote, id, 50, status}, type);
    };
    const auto photoItem = [](const char* noteId, OutgoingItemStatus status) {
      return ofType({QString::fromLatin1(noteId), EntityType::jobSiteNoteAttachment,
                     QStringLiteral("A") + QLatin1Char(noteId[1]), 25, status},
                    OutgoingType::jobSiteNoteAttachmentUpload);
    };
    const auto sent = OutgoingItemStatus::success;
    const auto canceled = OutgoingItemStatus::canceled;
    const std::vector<Item> past{
        lotItem("L1", OutgoingType::jobSiteUpdate, sent),
        lotItem("L9", OutgoingType::jobSiteUpdate, canceled),
        noteItem("N1", OutgoingType::jobSiteNoteCreate, sent),
        noteItem("N1", OutgoingType::jobSiteNoteUpdate, sent),
        noteItem("N2", OutgoingType::jobSiteNoteUpdate, canceled),
        photoItem("N1", sent),
        photoItem("N2", canceled),
        noteItem("N9", OutgoingType::jobSiteNoteUpdate, sent),
    };
    // Cycles through the eight finished items, so a history of 800 holds a hundred of each. They
    // are written before the live items and are therefore older than all of them.
    for (int i = 0; i < history; ++i) add(past[std::size_t(i) % past.size()]);
    const auto pending = OutgoingItemStatus::pending;
    const auto failed = OutgoingItemStatus::failed;
    // The order matters: each refused change comes before the pending items it is meant to hold
    // back, because a refusal has no effect on what was queued earlier.
    for (const Item& item :
         {lotItem("L9", OutgoingType::jobSiteCreate, failed), lotItem("L1", OutgoingType::jobSiteUpdate, failed),
          lotItem("L1", OutgoingType::jobSiteUpdate, pending), lotItem("L9", OutgoingType::jobSiteUpdate, pending),
          noteItem("N1", OutgoingType::jobSiteNoteUpdate, failed), photoItem("N1", pending),
          noteItem("N2", OutgoingType::jobSiteNoteCreate, failed), photoItem("N2", pending),
          noteItem("N9", OutgoingType::jobSiteNoteCreate, pending), photoItem("N9", pending)}) {
      const std::int64_t id = add(item);
      if (item.status == failed)
        run(db->run<void>([id](DbContext& c) { writeOutboxRefusal(c, id, QStringLiteral("No.")); }));
    }
  }

  // What the dispatcher, the upload indicator, the lot and note pages and
  // the note editor do with the outbox: the steps of each statement.
  std::map<std::string, std::int64_t> stepsOfEveryUse() {
    test::OutboxStatementProbe probe;
    run(db->run<void>([&probe](DbContext& c) { probe.installOn(c); }));
    // Three pending items fall in this band. L1's update goes, since a refused update does not
    // stop a later one of its lot; L9's update stays behind that lot's refused creation, and so
    // does the creation of N9, a note of L9.
    EXPECT_EQ(claim(50, 100, 2).size(), 1u) << "the lot's edit queued after its refused one";
    EXPECT_EQ(claim(0, 49, 1).size(), 0u) << "every photo waits for a refused change of its note or lot";
    const auto counts = run(db->getUploadCounts().getSingle());
    // One upload for each of N1, N2 and N9.
    EXPECT_EQ(counts.countHeld, 3);
    // The results of these reads are dropped; they run to the end only so that the probe can count
    // their steps.
    run(db->getNotSentOutgoingItems().get());
    run(db->getPendingOutgoingItems().get());
    run(db->getPendingOutgoingItemsForId(OutgoingType::jobSiteUpdate, QStringLiteral("L1")).get());
    run(db->getJobSite(QStringLiteral("L9")).get());
    run(db->getAllJobSiteAttachments(QStringLiteral("L1")).get());
    run(db->run<void>([](DbContext& c) {
      keepServiceNote(c, QStringLiteral("N1"));
      forgetStaleOutboxRefusals(c);
    }));
    // The statements that rewrite and cancel come after the reads, so that the reads see the live
    // outbox whole.
    run(db->cancelAttachmentUploads(QStringLiteral("N9")).run());
    run(db->tryUpdateUnsyncedCreateNote(QStringLiteral("[]"), QStringLiteral("N9")).run());
    run(db->cancelUnsyncedNoteUpdate(QStringLiteral("N1")).run());
    run(db->resetPendingUploadRetryDelay().run());
    run(db->run<void>([this](DbContext& c) {
      removeLocalNoteIn(*db, c, QStringLiteral("N2"));
      // The probe is a local of this method while the connection lives on, so it is taken off
      // before the method returns.
      test::OutboxStatementProbe::takeOffFrom(c);
    }));
    return probe.mostStepsByStatement();
  }
};

TEST_F(OutboxHistoryTest, NoStatementOnTheOutboxReadsItsSentItems) {
  buildWorld(0);
  const auto alone = stepsOfEveryUse();
  buildWorld(800);
  const auto afterHistory = stepsOfEveryUse();
  // Equal sizes, together with each text being found below, mean both runs used the same
  // statements; one that ran only with a history would show up here.
  EXPECT_EQ(afterHistory.size(), alone.size());
  for (const auto& [sql, steps] : alone) {
    const auto later = afterHistory.find(sql);
    ASSERT_NE(later, afterHistory.end()) << sql;
    // Equality is exact on purpose: a bound with some slack would let a statement that reads a few
    // finished rows pass.
    EXPECT_EQ(later->second, steps) << "after 800 sent and canceled items:\n" << sql;
  }
}

}  // namespace
}  // namespace veltrix::db
