// The dispatcher end to end: queueing, claiming in two bands, one lot's
// changes in order, the back-off and give-up rules, and the connection.

#include "support/outbox_fixture.h"

#include "core/disk_full.h"
#include "outgoing_dispatcher/outbox_payloads.h"

#include "model/serializers.h"

#include <QTcpServer>

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace veltrix::test {
namespace {

using db::OutgoingItemStatus;
using db::OutgoingType;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(OutboxTest, QueuedItemsCarryTheirPayloadAndTheOutboxDefaults) {
  const auto update = framingUpdate(QStringLiteral("L1"));
  run(dispatcher->insertOutgoingItem(update, QStringLiteral("L1"), EntityType::jobSite, OutgoingType::jobSiteUpdate,
                                     {.shouldExecute = false}));
  const JobSiteNoteAttachmentUpload upload{QStringLiteral("A1"), QStringLiteral("L1/N1.A1.webp")};
  db::Batch batch;
  dispatcher->insertOutgoingItemBatch(upload, batch, QStringLiteral("A1"), EntityType::jobSiteNoteAttachment,
                                      OutgoingType::jobSiteNoteAttachmentUpload,
                                      {.groupKey = QStringLiteral("N1"), .priority = 25});
  EXPECT_EQ(items().size(), 1u) << "a batch item waits for its batch";
  run(db->batch(std::move(batch)));

  const auto rows = items();
  ASSERT_EQ(rows.size(), 2u);
  const auto& lot = rows[0];
  EXPECT_EQ(lot.type, "JobSiteUpdate");
  EXPECT_EQ(lot.outgoingType, OutgoingType::jobSiteUpdate);
  EXPECT_EQ(lot.entityType, EntityType::jobSite);
  EXPECT_EQ(lot.entityId, QStringLiteral("L1"));
  EXPECT_EQ(lot.groupKey, std::nullopt);
  EXPECT_EQ(lot.priority, 50);
  EXPECT_EQ(lot.maxFailureCount, 10);
  EXPECT_EQ(lot.retryDelaySecs, 30);
  EXPECT_EQ(lot.lockExpiresSecs, 3600);
  EXPECT_EQ(lot.status, OutgoingItemStatus::pending);
  EXPECT_EQ(lot.failureCount, 0);
  EXPECT_FALSE(lot.lockTime || lot.lockExpiresTime || lot.lastAttempt || lot.expiresRetryCutoff);
  EXPECT_EQ(lot.data.toStdString(), serializers().toText(update));
  EXPECT_EQ(serializers().fromText<JobSiteUpdate>(lot.data.toStdString()), update);

  const auto& photo = rows[1];
  EXPECT_EQ(photo.type, "JobSiteNoteAttachmentUpload");
  EXPECT_EQ(photo.priority, 25);
  EXPECT_EQ(photo.groupKey, QStringLiteral("N1"));
  EXPECT_EQ(photo.data, R"({"attachmentId":"A1","path":"L1/N1.A1.webp"})");

  passAQuietSpell();
  EXPECT_TRUE(service.requests().isEmpty()) << "nothing queued here asked for a pass";
}

// A payload whose JSON cannot be written.
struct Unwritable {
  static constexpr const char* wireName = "JobSiteNoteDelete";
  std::string toJsonText() const { throw std::runtime_error("cannot encode"); }
};

TEST_F(OutboxTest, APayloadThatCannotBeEncodedFailsTheInsertAndWritesNothing) {
  // The failure arrives through the task, so a caller that does not wait
  // is not thrown at.
  std::optional<QCoro::Task<>> insert;
  ASSERT_NO_THROW(insert.emplace(dispatcher->insertOutgoingItem(
      Unwritable{}, QStringLiteral("N1"), EntityType::jobSiteNote, OutgoingType::jobSiteNoteDelete)));
  EXPECT_THROW(run(std::move(*insert)), std::runtime_error);
  EXPECT_TRUE(items().empty());
}

TEST_F(OutboxTest, AFullDiskFailsTheInsertKeepsTheQueueAndTheNextInsertWorksOnceThereIsRoom) {
  const auto queueNote = [this](const QString& id) {
    return dispatcher->insertOutgoingItem(JobSiteNoteDelete{id}, id, EntityType::jobSiteNote,
                                          OutgoingType::jobSiteNoteDelete, {.shouldExecute = false});
  };
  run(queueNote(QStringLiteral("N1")));
  // No room for a single page more; a large note id fills the last one.
  run(db->run<void>([](db::DbContext& c) {
    db::Statement pages = c.connection().prepare(QStringLiteral("PRAGMA page_count"));
    ASSERT_TRUE(pages.step());
    c.connection().exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages.columnInt(0)));
  }));
  const QString large(32 * 1024, QLatin1Char('n'));
  EXPECT_THROW(run(queueNote(large)), DiskFullError);
  ASSERT_EQ(items().size(), 1u);
  EXPECT_EQ(items()[0].entityId, QStringLiteral("N1"));

  run(db->run<void>(
      [](db::DbContext& c) { c.connection().exec(QStringLiteral("PRAGMA max_page_count = 1073741823")); }));
  run(queueNote(large));
  EXPECT_EQ(items().size(), 2u);
}

TEST_F(OutboxTest, AnItemQueuedInsideATransactionGoesWithIt) {
  auto* outbox = dispatcher.get();
  const auto queueDeletion = [outbox](db::DbContext& c, bool fail) {
    outbox->insertOutgoingItemIn(c, JobSiteNoteDelete{QStringLiteral("N1")}, QStringLiteral("N1"),
                                 EntityType::jobSiteNote, OutgoingType::jobSiteNoteDelete,
                                 {.groupKey = QStringLiteral("N1")});
    if (fail) throw std::runtime_error("the edit failed");
  };
  EXPECT_THROW(run(db->transaction<void>([queueDeletion](db::DbContext& c) { queueDeletion(c, true); })),
               std::runtime_error);
  EXPECT_TRUE(items().empty());
  run(db->transaction<void>([queueDeletion](db::DbContext& c) { queueDeletion(c, false); }));
  ASSERT_EQ(items().size(), 1u);
  EXPECT_EQ(items()[0].data, R"({"job_site_note_id_external":"N1"})");
  EXPECT_EQ(items()[0].groupKey, QStringLiteral("N1"));
}

// A note saved just before the session ends: its write, still queued behind
// other work on the database's worker, queues its item through the
// dispatcher, which waits for it instead of going first.
TEST_F(OutboxTest, AWriteQueuedBeforeTheDispatcherGoesRunsBeforeItGoes) {
  // The worker goes on only once the dispatcher has begun to go.
  db->submit(
      false, [](db::DbContext&) { holdThisThreadAMoment(); }, [](std::exception_ptr) {});
  auto written = std::make_shared<std::atomic<bool>>(false);
  db->submit(
      true,
      [outbox = dispatcher.get(), written](db::DbContext& c) {
        outbox->insertOutgoingItemIn(c, framingUpdate(QStringLiteral("L1")), QStringLiteral("L1"), EntityType::jobSite,
                                     OutgoingType::jobSiteUpdate, {.shouldExecute = false});
        *written = true;
      },
      [](std::exception_ptr) {});
  dispatcher.reset();
  EXPECT_TRUE(*written) << "the dispatcher went before the write that uses it";
  dispatcher = std::make_unique<OutgoingDispatcher>(*db, online);
  ASSERT_EQ(items().size(), 1u);
  EXPECT_EQ(items()[0].entityId, QStringLiteral("L1"));
}

TEST_F(OutboxTest, QueueingStartsAPassThatSendsTheUpdateAndStoresTheAnswer) {
  addOrganisation();
  addLot(QStringLiteral("L1"), SyncStatus::synced);
  service.on("POST", QStringLiteral("/jobsite/update"), lotResult(serviceLot(QStringLiteral("L1"))));

  run(dispatcher->insertOutgoingItem(framingUpdate(QStringLiteral("L1")), QStringLiteral("L1"), EntityType::jobSite,
                                     OutgoingType::jobSiteUpdate));
  ASSERT_TRUE(waitUntil([&] { return item(1).status == OutgoingItemStatus::success; }));
  ASSERT_TRUE(waitUntil([&] { return count("JobSite", "framing_status = 1") == 1; }));

  const auto sent = item(1);
  EXPECT_FALSE(sent.lockTime || sent.lockExpiresTime);
  EXPECT_TRUE(sent.lastAttempt);
  EXPECT_EQ(sent.failureCount, 0);
  const auto request = service.requestsTo(QStringLiteral("/jobsite/update")).value(0);
  const auto body = nlohmann::ordered_json::parse(request.body.toStdString());
  EXPECT_EQ(body["job_site_id_external"], "L1");
  EXPECT_EQ(body["framing_status"], 1);
  EXPECT_EQ(body["has_framing_status"], true);
  EXPECT_EQ(body["has_foundation_status"], false);
}

TEST_F(OutboxTest, TheLogNamesTheItemSentButNotWhatItCarries) {
  addOrganisation();
  addLot(QStringLiteral("L1"), SyncStatus::synced);
  service.on("POST", QStringLiteral("/jobsite/update"), lotResult(serviceLot(QStringLiteral("L1"))));
  JobSiteUpdate::Builder b;
  b.jobSiteIdExternal(QStringLiteral("L1"));
  b.buyerName(QStringLiteral("Maria Quintero"));
  b.hasBuyerName(true);

  LogCapture log;
  run(dispatcher->insertOutgoingItem(b.build(), QStringLiteral("L1"), EntityType::jobSite,
                                     OutgoingType::jobSiteUpdate));
  ASSERT_TRUE(waitUntil([&] { return item(1).status == OutgoingItemStatus::success; }));

  const QStringList lines = LogCapture::lines();
  EXPECT_THAT(lines.filter(QStringLiteral("Maria")), IsEmpty());
  EXPECT_THAT(lines.filter(QStringLiteral("buyer_name")), IsEmpty());
  EXPECT_THAT(lines.filter(QStringLiteral("[Dispatcher] Executing item: ")),
              ElementsAre(QStringLiteral("[Dispatcher] Executing item: #1 OutgoingType.jobSiteUpdate jobSite L1 "
                                         "(failures 0, priority 50)")));
}

TEST_F(OutboxTest, AClaimLeftByAnEarlierRunIsReleasedAtStartAndTheItemSent) {
  addOrganisation();
  addLot(QStringLiteral("L1"), SyncStatus::synced);
  service.on("POST", QStringLiteral("/jobsite/update"), lotResult(serviceLot(QStringLiteral("L1"))));
  run(dispatcher->insertOutgoingItem(framingUpdate(QStringLiteral("L1")), QStringLiteral("L1"), EntityType::jobSite,
                                     OutgoingType::jobSiteUpdate, {.shouldExecute = false}));
  // Claimed by a run that was killed before it wrote the outcome.
  ASSERT_EQ(run(db->getNextOutgoingItems(50, 100, 2).get()).size(), 1u);
  ASSERT_TRUE(item(1).lockTime.has_value());
  dispatcher->start();
  run(dispatcher->executeOutgoingItems());
  ASSERT_TRUE(waitUntil([&] { return item(1).status == OutgoingItemStatus::success; }));
  EXPECT_EQ(service.requestsTo(QStringLiteral("/jobsite/update")).size(), 1);
}

TEST_F(OutboxTest, TwoHighItemsAtOnceAndTheLowBandWaitsForThem) {
  int mostHighInFlight = 0;
  int highRunningAtUpload = -1;
  // The lots' answers wait until the test has seen both in flight.
  bool answer = false;
  service.on("POST", QStringLiteral("/jobsite/update"), [&](const RecordedRequest&) {
    mostHighInFlight = std::max(mostHighInFlight, dispatcher->runningHighWorkers());
    return lotResult(std::nullopt).when([&answer] { return answer; });
  });
  service.on("POST", QStringLiteral("/jobsite/note/attachment/upload"), [&](const RecordedRequest&) {
    highRunningAtUpload = dispatcher->runningHighWorkers();
    return successResponse(true);
  });
  QFile photo(tempPath() + QStringLiteral("/attach/N1.A1.webp"));
  ASSERT_TRUE(QDir().mkpath(tempPath() + QStringLiteral("/attach")));
  ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
  photo.write("webp");
  photo.close();

  run(dispatcher->insertOutgoingItem(JobSiteNoteAttachmentUpload{QStringLiteral("A1"), QStringLiteral("N1.A1.webp")},
                                     QStringLiteral("A1"), EntityType::jobSiteNoteAttachment,
                                     OutgoingType::jobSiteNoteAttachmentUpload,
                                     {.groupKey = QStringLiteral("N1"), .priority = 25, .shouldExecute = false}));
  for (const char* lot : {"L1", "L2", "L3"}) queueUpdate(QString::fromLatin1(lot));

  dispatcher->startPass();
  ASSERT_TRUE(waitUntil([&] { return service.requestsTo(QStringLiteral("/jobsite/update")).size() == 2; }));
  EXPECT_EQ(dispatcher->runningHighWorkers(), 2);
  EXPECT_EQ(dispatcher->runningLowWorkers(), 0);
  answer = true;
  ASSERT_TRUE(waitUntil([&] { return dispatcher->isIdle(); }));

  EXPECT_EQ(mostHighInFlight, 2);
  EXPECT_EQ(highRunningAtUpload, 0);
  const auto requests = service.requests();
  ASSERT_EQ(requests.size(), 4);
  EXPECT_EQ(requests.last().route, QStringLiteral("/jobsite/note/attachment/upload"));
  for (const auto& row : items()) EXPECT_EQ(row.status, OutgoingItemStatus::success) << row.toString().toStdString();
}

TEST_F(OutboxTest, OneLotsChangesReachTheServiceOneAtATimeInOrder) {
  QStringList arrivals;
  int oneLotInFlight = 0;
  int mostOfOneLot = 0;
  service.on("POST", QStringLiteral("/jobsite/update"), [&](const RecordedRequest& r) {
    const auto body = nlohmann::ordered_json::parse(r.body.toStdString());
    const QString lot = QString::fromStdString(body["job_site_id_external"].get<std::string>());
    arrivals << lot + QLatin1Char(':') + QString::number(body["framing_status"].get<int>());
    // L1's answers wait until the other lot's change has come beside them.
    if (lot != QStringLiteral("L1")) return lotResult(std::nullopt);
    return lotResult(std::nullopt).when([&arrivals] { return arrivals.contains(QStringLiteral("L2:4")); });
  });
  // Each L1 item counts itself in flight from its claim until its outcome.
  auto watch = db->outgoingItem()
                   .select(QStringLiteral("entity_id = 'L1' AND lock_time IS NOT NULL AND status = 0"))
                   .watch([&](const std::vector<db::OutgoingItemData>& locked) {
                     oneLotInFlight = int(locked.size());
                     mostOfOneLot = std::max(mostOfOneLot, oneLotInFlight);
                   });
  queueUpdate(QStringLiteral("L1"), 50, FramingStatus::firstFloor);
  queueUpdate(QStringLiteral("L1"), 100, FramingStatus::secondFloor);
  queueUpdate(QStringLiteral("L2"), 50, FramingStatus::roof);
  queueUpdate(QStringLiteral("L1"), 100, FramingStatus::complete);

  runPass();
  EXPECT_EQ(mostOfOneLot, 1);
  QStringList lotOne = arrivals.filter(QStringLiteral("L1:"));
  EXPECT_EQ(lotOne, (QStringList{"L1:2", "L1:3", "L1:1"})) << arrivals.join(u',').toStdString();
  EXPECT_EQ(arrivals.indexOf(QStringLiteral("L2:4")), 1) << "another lot goes beside the first";
}

struct FailureCase {
  const char* name;
  std::int64_t failuresBefore;
  bool network;
  OutgoingItemStatus status;
  std::int64_t failuresAfter;
  std::int64_t waitSecs;
};

TEST_F(OutboxTest, FailedAttemptsBackOffLinearlyAndGiveUpAtTheLimit) {
  const FailureCase cases[] = {
      {"first refusal", 0, false, OutgoingItemStatus::pending, 1, 30},
      {"ninth refusal", 8, false, OutgoingItemStatus::pending, 9, 270},
      {"tenth refusal gives up", 9, false, OutgoingItemStatus::failed, 10, 300},
      {"a network failure is not counted", 2, true, OutgoingItemStatus::pending, 2, 90},
      {"a network failure at count 9 gives up", 9, true, OutgoingItemStatus::failed, 9, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto id = queueUpdate(QString::fromLatin1(c.name));
    setFailureCount(id, c.failuresBefore);
    const auto claimed = run(dispatcher->getNextOutgoingItems(1, 0, 100));
    ASSERT_EQ(claimed.size(), 1u);
    ASSERT_EQ(claimed[0].itemId, id);
    EXPECT_TRUE(claimed[0].lockTime && claimed[0].lockExpiresTime);

    EXPECT_EQ(run(dispatcher->setOutgoingItemRetryOrFailure(claimed[0], c.network)), c.status);
    const auto row = item(id);
    EXPECT_EQ(row.status, c.status);
    EXPECT_EQ(row.failureCount, c.failuresAfter);
    EXPECT_FALSE(row.lockTime || row.lockExpiresTime);
    ASSERT_TRUE(row.lastAttempt && row.expiresRetryCutoff);
    EXPECT_EQ(row.expiresRetryCutoff->unixSeconds() - row.lastAttempt->unixSeconds(), c.waitSecs);
  }
}

TEST_F(OutboxTest, ServerFaultsCountAndNetworkFailuresDoNot) {
  service.on("POST", QStringLiteral("/jobsite/update"), FakeResponse::json(R"({"message":"locked"})", 500));
  const auto id = queueUpdate(QStringLiteral("L1"));
  runPass();
  auto row = item(id);
  EXPECT_EQ(row.status, OutgoingItemStatus::pending);
  EXPECT_EQ(row.failureCount, 1);
  EXPECT_EQ(row.expiresRetryCutoff->unixSeconds() - row.lastAttempt->unixSeconds(), 30);

  runPass();
  EXPECT_EQ(service.requests().size(), 1) << "the item waits for its retry time";

  // Nothing listens on a port just freed: the connection is refused.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const auto port = closed.serverPort();
  closed.close();
  useApiAt(QStringLiteral("http://127.0.0.1:%1/v1").arg(port));
  for (int attempt = 0; attempt < 3; ++attempt) {
    makeDue(id);
    runPass();
    row = item(id);
    EXPECT_EQ(row.status, OutgoingItemStatus::pending);
    EXPECT_EQ(row.failureCount, 1);
    EXPECT_EQ(row.expiresRetryCutoff->unixSeconds() - row.lastAttempt->unixSeconds(), 60);
  }
  // Nor is a connection the service drops before answering.
  FakeResponse dropped;
  dropped.closeBeforeHeaders = true;
  service.on("POST", QStringLiteral("/jobsite/update"), dropped);
  useApiAt(service.baseUrl());
  makeDue(id);
  const auto sentBefore = service.requestsTo(QStringLiteral("/jobsite/update")).size();
  runPass();
  EXPECT_EQ(item(id).status, OutgoingItemStatus::pending);
  EXPECT_EQ(item(id).failureCount, 1);
  EXPECT_EQ(item(id).expiresRetryCutoff->unixSeconds() - item(id).lastAttempt->unixSeconds(), 60);
  EXPECT_EQ(service.requestsTo(QStringLiteral("/jobsite/update")).size(), sentBefore + 1) << "one attempt, one request";

  // Nine counted failures and a network failure give the item up.
  setFailureCount(id, 9);
  makeDue(id);
  runPass();
  EXPECT_EQ(item(id).status, OutgoingItemStatus::failed);
  EXPECT_EQ(item(id).failureCount, 9);
}

TEST_F(OutboxTest, ItemsThatCannotBeSentAreCountedAndGivenUp) {
  // No handler for the type, and data that is not the payload's form.
  const auto unknown = queueUpdate(QStringLiteral("L1"));
  exec(QStringLiteral("UPDATE OutgoingItem SET type = 'JobSiteArchive' WHERE item_id = ?1"), {unknown});
  const auto garbled = queueUpdate(QStringLiteral("L2"));
  exec(QStringLiteral("UPDATE OutgoingItem SET data = '{not json' WHERE item_id = ?1"), {garbled});
  const auto later = queueUpdate(QStringLiteral("L1"));
  service.on("POST", QStringLiteral("/jobsite/update"), lotResult(std::nullopt));

  runPass();
  for (const auto id : {unknown, garbled}) {
    const auto row = item(id);
    EXPECT_EQ(row.status, OutgoingItemStatus::pending);
    EXPECT_EQ(row.failureCount, 1);
    EXPECT_FALSE(row.lockTime) << "not left locked";
  }
  EXPECT_TRUE(service.requests().isEmpty());

  for (const auto id : {unknown, garbled}) {
    setFailureCount(id, 9);
    makeDue(id);
  }
  const LogCapture log;
  runPass();
  EXPECT_EQ(item(unknown).status, OutgoingItemStatus::failed);
  EXPECT_EQ(item(garbled).status, OutgoingItemStatus::failed);
  // Which items were given up stays in the log of a release build, which
  // writes no debug line.
  const QStringList givenUp = LogCapture::warnings().filter(QStringLiteral("[Dispatcher] Gave up item: "));
  ASSERT_EQ(givenUp.size(), 2) << LogCapture::warnings().join(QLatin1Char('\n')).toStdString();
  for (const auto id : {unknown, garbled})
    EXPECT_EQ(givenUp.filter(QStringLiteral("item: #%1 ").arg(id)).size(), 1)
        << givenUp.join(QLatin1Char('\n')).toStdString();
  runPass();
  EXPECT_EQ(item(later).status, OutgoingItemStatus::success) << "the lot's next change is no longer held back";
}

TEST_F(OutboxTest, AnItemCanceledWhileBeingSentKeepsItsStateUnlessTheServiceTookIt) {
  const struct {
    const char* name;
    std::int64_t failuresBefore;
    bool accepted;
    OutgoingItemStatus status;
  } cases[] = {
      {"refused", 0, false, OutgoingItemStatus::canceled},
      {"refused at the last attempt", 9, false, OutgoingItemStatus::canceled},
      {"accepted", 0, true, OutgoingItemStatus::success},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The answer waits until the item was marked meanwhile.
    bool marked = false;
    service.on("POST", QStringLiteral("/jobsite/update"),
               lotResult(std::nullopt, c.accepted, QStringLiteral("no")).when([&marked] { return marked; }));
    const auto id = queueUpdate(QStringLiteral("L1"));
    setFailureCount(id, c.failuresBefore);
    dispatcher->startPass();
    ASSERT_TRUE(waitUntil([&] { return !service.requests().isEmpty(); }));
    exec(QStringLiteral("UPDATE OutgoingItem SET status = 3 WHERE item_id = ?1"), {id});
    marked = true;
    ASSERT_TRUE(waitUntil([&] { return dispatcher->isIdle(); }));
    const auto row = item(id);
    EXPECT_EQ(row.status, c.status);
    EXPECT_EQ(row.failureCount, c.failuresBefore);
    service.clearRecords();
  }
}

TEST_F(OutboxTest, PassesRunOnlyWhileSignedInAndOnline) {
  service.on("POST", QStringLiteral("/jobsite/update"), lotResult(std::nullopt));
  const auto id = queueUpdate(QStringLiteral("L1"));

  session->token.reset();
  runPass();
  EXPECT_TRUE(service.requests().isEmpty());

  session->token = QStringLiteral("token-2");
  online.set(false);
  {
    LogCapture log;
    runPass();
    EXPECT_THAT(LogCapture::lines(), ElementsAre("[RUNNING DISPATCHER]", "[Dispatcher] Exit: no connectivity..."));
  }
  EXPECT_TRUE(service.requests().isEmpty());

  // The connection watcher starts a pass when the client goes online.
  dispatcher->start();
  online.set(true);
  ASSERT_TRUE(waitUntil([&] { return item(id).status == OutgoingItemStatus::success; }));
}

TEST_F(OutboxTest, TheWaitBetweenClaimsGrowsAcrossPassesAndFallsBackWhenAWorkerEnds) {
  // An idle pass waits twice and ends; the wait doubles at each, up to 100 ms.
  for (const int expected : {20, 80, 100}) {
    runPass();
    EXPECT_EQ(dispatcher->delayMillis(), expected);
  }
  service.on("POST", QStringLiteral("/jobsite/update"), lotResult(std::nullopt));
  queueUpdate(QStringLiteral("L1"));
  runPass();
  // 5 ms once the worker ended, then at most two idle waits doubled it.
  EXPECT_LE(dispatcher->delayMillis(), 20);
}

TEST_F(OutboxTest, TheStepHookSeesEachWaitOfAPassWithAWorkerHeldAndTheFallBackOnceItEnds) {
  using Step = OutgoingDispatcher::Step;
  std::vector<int> waits;  // the length of each wait, as it starts
  std::map<Step, int> open;
  std::map<Step, int> started;
  bool stepsNested = false;
  dispatcher->onStep = [&](Step step, bool starts) {
    if (starts) {
      ++started[step];
      if (step == Step::passWait) waits.push_back(dispatcher->delayMillis());
    }
    open[step] += starts ? 1 : -1;
    // The pass does one thing at a time; only outcome writes run beside it.
    if (open[Step::passWait] + open[Step::claim] > 1 || open[step] < 0) stepsNested = true;
  };
  bool answer = false;
  service.on("POST", QStringLiteral("/jobsite/update"), lotResult(std::nullopt).when([&] { return answer; }));
  queueUpdate(QStringLiteral("L1"));

  dispatcher->startPass();
  ASSERT_TRUE(waitUntil([&] { return waits.size() >= 8; }));
  answer = true;
  ASSERT_TRUE(waitUntil([&] { return dispatcher->isIdle(); }));

  ASSERT_GE(waits.size(), 9u);
  EXPECT_THAT(std::vector<int>(waits.begin(), waits.begin() + 7), ElementsAre(5, 10, 20, 40, 80, 100, 100));
  // Once the worker ended the next wait is 5 ms again, then the pass idles out.
  const auto afterWorker = std::find(waits.begin() + 1, waits.end(), 5);
  ASSERT_NE(afterWorker, waits.end());
  EXPECT_TRUE(std::all_of(waits.begin() + 5, afterWorker, [](int wait) { return wait == 100; }));
  EXPECT_LE(waits.end() - afterWorker, 2);
  EXPECT_FALSE(stepsNested);
  for (const auto& [step, count] : open) EXPECT_EQ(count, 0) << "every step that started ended";
  EXPECT_EQ(started[Step::outcomeWrite], 1);
  EXPECT_GE(started[Step::claim], int(waits.size()));
  EXPECT_EQ(item(lastItemId()).status, OutgoingItemStatus::success);
}

// Items of one group go one after another. A worker that ends within the
// wait that follows its claim (a quick answer) must not make that turn look
// idle: the pass goes on until the group's last item is sent.
TEST_F(OutboxTest, APassSendsAWholeGroupWhenEachAnswerComesWithinAWait) {
  using Step = OutgoingDispatcher::Step;
  dispatcher->onStep = [&](Step step, bool starts) {
    // The answer comes while the pass waits.
    if (step == Step::passWait && starts)
      ASSERT_TRUE(waitUntil([&] { return dispatcher->runningHighWorkers() + dispatcher->runningLowWorkers() == 0; }));
  };
  service.on("POST", QStringLiteral("/jobsite/update"), lotResult(std::nullopt));
  std::vector<std::int64_t> ids;
  for (const auto status : {FramingStatus::firstFloor, FramingStatus::secondFloor, FramingStatus::roof}) {
    run(dispatcher->insertOutgoingItem(framingUpdate(QStringLiteral("L1"), status), QStringLiteral("L1"),
                                       EntityType::jobSite, OutgoingType::jobSiteUpdate,
                                       {.groupKey = QStringLiteral("L1"), .shouldExecute = false}));
    ids.push_back(lastItemId());
  }
  runPass();
  for (const auto id : ids) EXPECT_EQ(item(id).status, OutgoingItemStatus::success) << id;
  EXPECT_EQ(service.requestsTo(QStringLiteral("/jobsite/update")).size(), 3u);
}

// A change queued while a pass waits out its last idle turn asks for a pass
// and finds this one still running: that one claims once more and sends it,
// instead of leaving it for the next periodic pass.
TEST_F(OutboxTest, AnItemQueuedDuringAPassesLastWaitIsSentByThatPass) {
  using Step = OutgoingDispatcher::Step;
  service.on("POST", QStringLiteral("/jobsite/update"), lotResult(std::nullopt));
  int idleWaits = 0;
  dispatcher->onStep = [&](Step step, bool starts) {
    if (step != Step::passWait || !starts) return;
    if (dispatcher->runningHighWorkers() + dispatcher->runningLowWorkers() > 0) return;
    // An idle pass ends after its second idle wait.
    if (++idleWaits != 2) return;
    run(dispatcher->insertOutgoingItem(framingUpdate(QStringLiteral("L1")), QStringLiteral("L1"), EntityType::jobSite,
                                       OutgoingType::jobSiteUpdate));
  };
  runPass();
  ASSERT_GE(idleWaits, 2);
  EXPECT_EQ(item(lastItemId()).status, OutgoingItemStatus::success);
  EXPECT_EQ(service.requestsTo(QStringLiteral("/jobsite/update")).size(), 1u);
}

TEST_F(OutboxTest, ASecondPassWhileOneRunsOnlyLogs) {
  LogCapture log;
  auto first = dispatcher->executeOutgoingItems();
  auto second = dispatcher->executeOutgoingItems();
  run(std::move(second));
  EXPECT_THAT(LogCapture::lines(),
              ElementsAre("[RUNNING DISPATCHER]", "[RUNNING DISPATCHER]", "[Dispatcher] Exit: already running..."));
  run(std::move(first));
  EXPECT_FALSE(dispatcher->isDispatching());
}

}  // namespace
}  // namespace veltrix::test
