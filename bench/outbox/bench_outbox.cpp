// Queued lot updates sent through the dispatcher to the stand-in service on
// loopback: items per second, and our own time per item: the wall time during
// which no request was in flight and the pass was not in its fixed wait
// between claims, split into claims, outcome writes and the rest.
//
// Arguments: the number of items, and the journal: 0 as the program opens the
// file (write-ahead log synced at every commit), 1 SQLite's default rollback
// journal synced at every commit, 2 the write-ahead log synced only at
// checkpoints (faster, but a power cut may lose the last commits). The aims
// are judged on the file as opened, 5 runs each of 1,000 and 10,000 items in
// this process, the sizes taking turns so that the runs compared for growth
// meet the same machine; the two other journals run once each, for
// comparison only. One run per line; about 5 minutes in all.
//
// Growth is judged on the median of the five pairs' ratios, each pair a run
// of each size one right after the other. Single runs of one size vary more
// than the 1.2 the aim allows (the machine's state drifts between runs of
// a process and between processes), so the worst pair measures that drift
// and not the queue's size; it is printed beside the judged figure. A real
// growth moves every pair: without the index by which a claim finds a lot's
// earlier items, each pair grows about 20 times.
//
// The outbox also keeps every sent item, so its history only grows. A second
// benchmark builds two outboxes alike but for 100,000 sent items in one of
// them, older than the rest, of the same lots, notes and photos; both hold
// refused note creations and edits with their photos waiting, refused lot
// edits, refused lot creations with their edits and notes waiting, and a
// queue of lot edits. It times one claim of each band on the database
// worker, the two outboxes taking turns claim by claim so that both meet the
// same machine, and the statements on the outbox during a delta and a full
// sync: the scans for the rows a sync must not write over.

#include "outgoing_dispatcher/outgoing_dispatcher.h"

#include "bench_support.h"
#include "common/bench_session.h"
#include "controllers/sync_samples.h"
#include "support/outbox_statement_probe.h"
#include "support/test_rows.h"

#include "api/api_session.h"
#include "api/http_client.h"
#include "api/veltrix_api.h"
#include "controllers/sync_batches.h"
#include "core/async.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "database/enum_converters.h"
#include "database/outbox_refusal.h"
#include "fake_service/fake_service.h"
#include "model/job_site_result.h"
#include "model/job_site_update.h"
#include "model/serializers.h"
#include "model/sync_results.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include <time.h>

#include <nlohmann/json.hpp>

namespace veltrix {
namespace {

using bench::runTask;

// Four updates per lot, which the outbox sends in order.
constexpr int kUpdatesPerLot = 4;
// A smoke run's queue still holds several updates of several lots.
constexpr int kSmokeQueue = 10 * kUpdatesPerLot;
const int kSmallQueue = bench::scaled(1'000, kSmokeQueue);
const int kLargeQueue = bench::scaled(10'000, kSmokeQueue);
const int kRuns = bench::runs(5);

enum class Journal { asOpened = 0, rollback = 1, walSyncAtCheckpoint = 2 };

// The aims: our own time per item at most 2 ms in every run, and per item no
// more than 1.2 times as much with 10,000 queued as with 1,000.
constexpr double kMaxOverheadMicros = 2000;
constexpr double kMaxGrowth = 1.2;

// What a run is doing at a moment; when several things go on at once the
// time counts for the first of them in this order. The database runs one job
// at a time, so a claim that overlaps an outcome write waits for it.
enum class Activity { inFlight, passWait, outcomeWrite, claim, none };
constexpr std::size_t kActivities = std::size_t(Activity::none) + 1;

// Splits a run's wall time by what was going on.
class TimeLedger {
 public:
  void reset() {
    timer_.start();
    last_ = 0;
    active_.fill(0);
    spent_.fill(0);
  }
  void begin(Activity activity) {
    settle();
    ++active_[std::size_t(activity)];
  }
  void end(Activity activity) {
    settle();
    int& count = active_[std::size_t(activity)];
    if (count > 0) --count;
  }
  // The time spent so far, by activity.
  std::array<std::int64_t, kActivities> spentNs() {
    settle();
    return spent_;
  }

 private:
  void settle() {
    const std::int64_t now = timer_.nsecsElapsed();
    spent_[std::size_t(current())] += now - last_;
    last_ = now;
  }
  Activity current() const {
    for (std::size_t i = 0; i + 1 < kActivities; ++i)
      if (active_[i] > 0) return Activity(i);
    return Activity::none;
  }
  QElapsedTimer timer_;
  std::int64_t last_ = 0;
  std::array<int, kActivities> active_{};
  std::array<std::int64_t, kActivities> spent_{};
};

// The time SQLite reports for the claim statements themselves, commit
// included, on the database worker: the rest of a claim's time is the way to
// the worker and back. SQLite reports whole milliseconds; summed over hundreds
// of claims that is still a fair estimate.
class ClaimStatementClock {
 public:
  // On the worker, in a job.
  void installOn(db::DbContext& c) {
    sqlite3_trace_v2(c.connection().handle(), SQLITE_TRACE_PROFILE, &onProfile, this);
  }
  void reset() { ns_ = 0; }
  std::int64_t ns() const { return ns_; }

 private:
  static int onProfile(unsigned, void* self, void* statement, void* ns) {
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (sql && std::strstr(sql, "RETURNING") && std::strstr(sql, "lock_time"))
      static_cast<ClaimStatementClock*>(self)->ns_ += *static_cast<sqlite3_int64*>(ns);
    return 0;
  }
  std::atomic<std::int64_t> ns_{0};
};

// One run's figures, per item in microseconds.
struct RunFigures {
  double itemsPerSecond = 0;
  double inFlight = 0;
  double passWait = 0;
  double claim = 0;
  // All claim statements on the worker, also those beside a request in flight.
  double claimStatements = 0;
  double outcomeWrite = 0;
  double rest = 0;
  // The machine's load (one minute) as the run ended: the figures follow it.
  double load = 0;
  // The CPU time of all the process's threads per item (the stand-in's
  // included), which waits for a core on a busy machine leave out.
  double processCpu = 0;
  // Outside requests in flight and the pass's waits.
  double overhead() const { return claim + outcomeWrite + rest; }
};

// The CPU time all threads of the process have used, in microseconds.
double processCpuMicros() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

RunFigures figuresOf(const std::array<std::int64_t, kActivities>& spentNs, std::int64_t claimStatementNs, int items,
                     double cpuMicros) {
  const auto perItem = [&](Activity a) { return double(spentNs[std::size_t(a)]) / 1e3 / items; };
  std::int64_t wallNs = 0;
  for (const std::int64_t ns : spentNs) wallNs += ns;
  RunFigures figures;
  figures.itemsPerSecond = items / (double(wallNs) / 1e9);
  figures.inFlight = perItem(Activity::inFlight);
  figures.passWait = perItem(Activity::passWait);
  figures.claim = perItem(Activity::claim);
  figures.claimStatements = double(claimStatementNs) / 1e3 / items;
  figures.outcomeWrite = perItem(Activity::outcomeWrite);
  figures.rest = perItem(Activity::none);
  figures.processCpu = cpuMicros / items;
  double load[1] = {0};
  if (getloadavg(load, 1) == 1) figures.load = load[0];
  return figures;
}

std::map<std::pair<Journal, int>, std::vector<RunFigures>>& runsOf() {
  static std::map<std::pair<Journal, int>, std::vector<RunFigures>> runs;
  return runs;
}

const char* journalName(Journal journal) {
  switch (journal) {
    case Journal::asOpened:
      return "write-ahead log, synced at every commit (as opened)";
    case Journal::rollback:
      return "rollback journal, synced at every commit";
    case Journal::walSyncAtCheckpoint:
      return "write-ahead log, synced at checkpoints";
  }
  return "";
}

const RunFigures& worstRun(const std::vector<RunFigures>& runs) {
  return *std::max_element(runs.begin(), runs.end(),
                           [](const RunFigures& a, const RunFigures& b) { return a.overhead() < b.overhead(); });
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The ratio of each pair of runs, the two sizes paired in the order they ran
// (each pair one right after the other), of one figure of a run.
std::vector<double> pairGrowths(const std::vector<RunFigures>& small, const std::vector<RunFigures>& large,
                                double (*figure)(const RunFigures&)) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < std::min(small.size(), large.size()); ++i)
    ratios.push_back(figure(large[i]) / figure(small[i]));
  return ratios;
}

double overheadOf(const RunFigures& run) { return run.overhead(); }
double processCpuOf(const RunFigures& run) { return run.processCpu; }

// A queue's size as the figures name it: "10,000".
QByteArray sizeText(int items) { return QLocale(QLocale::English).toString(items).toLatin1(); }

void printBreakdown(const char* label, const RunFigures& run) {
  std::printf(
      "    %-8s %6.0f us = claims %5.0f + outcome writes %5.0f + rest %4.0f  (claim statements on the worker "
      "%4.0f; beside: in flight %5.0f, pass waits %5.0f; %.0f items/s)\n",
      label, run.overhead(), run.claim, run.outcomeWrite, run.rest, run.claimStatements, run.inFlight, run.passWait,
      run.itemsPerSecond);
}

// Prints each journal's figures beside the aims.
void printAims() {
  std::printf("\nAims: our time per item <= %.0f us in every run; per item at %s queued <= %.1f x at %s\n",
              kMaxOverheadMicros, sizeText(kLargeQueue).constData(), kMaxGrowth, sizeText(kSmallQueue).constData());
  std::printf("(our time per item: wall time outside requests in flight and the pass's waits between claims)\n");
  for (Journal journal : {Journal::asOpened, Journal::rollback, Journal::walSyncAtCheckpoint}) {
    const auto& small = runsOf()[{journal, kSmallQueue}];
    const auto& large = runsOf()[{journal, kLargeQueue}];
    if (small.empty() || large.empty()) continue;
    const RunFigures& worstSmall = worstRun(small);
    const RunFigures& worstLarge = worstRun(large);
    const std::vector<double> growths = pairGrowths(small, large, overheadOf);
    const double growth = median(growths);
    const bool met = worstSmall.overhead() <= kMaxOverheadMicros && worstLarge.overhead() <= kMaxOverheadMicros &&
                     growth <= kMaxGrowth;
    std::printf("\n  %s, %zu run(s)%s\n", journalName(journal), small.size(),
                journal == Journal::asOpened ? "" : ", for comparison");
    for (const auto* runs : {&small, &large}) {
      std::printf("    %6s queued, us per item by run:",
                  sizeText(runs == &small ? kSmallQueue : kLargeQueue).constData());
      for (const RunFigures& run : *runs) std::printf(" %.0f (load %.1f)", run.overhead(), run.load);
      std::printf("\n      process CPU us per item by run:");
      for (const RunFigures& run : *runs) std::printf(" %.0f", run.processCpu);
      std::printf("\n");
    }
    std::printf("    worst run of each:\n");
    const QByteArray smallSize = sizeText(kSmallQueue);
    const QByteArray largeSize = sizeText(kLargeQueue);
    printBreakdown(smallSize.constData(), worstSmall);
    printBreakdown(largeSize.constData(), worstLarge);
    std::printf("    growth by pair:");
    for (const double ratio : growths) std::printf(" %.2f", ratio);
    std::printf("\n    worst %s: %.0f us  worst %s: %.0f us  growth (median of the pairs) %.2f, worst pair %.2f  %s\n",
                smallSize.constData(), worstSmall.overhead(), largeSize.constData(), worstLarge.overhead(), growth,
                *std::max_element(growths.begin(), growths.end()), met ? "met" : "NOT met");
    std::printf("    process CPU per item: growth (median of the pairs) %.2f\n",
                median(pairGrowths(small, large, processCpuOf)));
  }
}

// Tells the ledger while a request is in flight.
class InFlightClock : public api::Interceptor {
 public:
  explicit InFlightClock(TimeLedger& ledger) : ledger_(ledger) {}
  QCoro::Task<> onRequest(api::RequestOptions&) override {
    ledger_.begin(Activity::inFlight);
    co_return;
  }
  QCoro::Task<> onResponse(api::HttpResponse&) override {
    ledger_.end(Activity::inFlight);
    co_return;
  }
  QCoro::Task<std::optional<api::HttpResponse>> onError(const api::HttpClientError&) override {
    ledger_.end(Activity::inFlight);
    co_return std::nullopt;
  }

 private:
  TimeLedger& ledger_;
};

Activity activityOf(OutgoingDispatcher::Step step) {
  switch (step) {
    case OutgoingDispatcher::Step::passWait:
      return Activity::passWait;
    case OutgoingDispatcher::Step::claim:
      return Activity::claim;
    case OutgoingDispatcher::Step::outcomeWrite:
      return Activity::outcomeWrite;
  }
  return Activity::none;
}

std::int64_t pendingCount(db::AppDb& database) {
  auto count = database.run<std::int64_t>([](db::DbContext& c) {
    std::int64_t n = 0;
    c.forEachRow(QStringLiteral("SELECT COUNT(*) FROM OutgoingItem WHERE status = 0"), {},
                 [&n](const db::ResultRow& r) { n = r.intAt(0); });
    return n;
  });
  const std::int64_t result = runTask(std::move(count));
  return result;
}

// Runs passes until nothing is pending. False when nothing was sent within
// the wait limit of the tests: the items then wait for retries (a request
// failed, a service is missing), and more passes would go on for ever.
bool sendAll(db::AppDb& database, OutgoingDispatcher& dispatcher) {
  QElapsedTimer sinceProgress;
  sinceProgress.start();
  for (std::int64_t pending = pendingCount(database); pending > 0;) {
    runTask(dispatcher.executeOutgoingItems());
    const std::int64_t left = pendingCount(database);
    if (left < pending) sinceProgress.restart();
    if (sinceProgress.elapsed() > test::kWaitLimitMs) return false;
    pending = left;
  }
  return true;
}

void queueLotUpdates(db::AppDb& database, OutgoingDispatcher& dispatcher, int items) {
  const int lots = items / kUpdatesPerLot;
  db::Batch batch;
  for (int i = 0; i < items; ++i) {
    const QString lot = QStringLiteral("L%1").arg(i % lots);
    JobSiteUpdate::Builder update;
    update.jobSiteIdExternal(lot);
    update.framingStatus(FramingStatus(1 + i / lots));
    update.hasFramingStatus(true);
    dispatcher.insertOutgoingItemBatch(update.build(), batch, lot, EntityType::jobSite,
                                       db::OutgoingType::jobSiteUpdate);
  }
  runTask(database.batch(std::move(batch)));
}

void BM_DispatchLotUpdates(benchmark::State& state) {
  const int items = int(state.range(0));
  const auto journal = Journal(state.range(1));
  test::FakeService service;
  if (!service.start()) {
    state.SkipWithError("the stand-in service did not start");
    return;
  }
  JobSiteResult::Builder accepted;
  accepted.success(true);
  service.on(
      "POST", QStringLiteral("/jobsite/update"),
      test::FakeResponse::json(QByteArray::fromStdString(standardSerializers().toJson(accepted.build()).dump())));
  locator().add<api::ApiSession>(std::make_shared<bench::BenchSession>(QStringLiteral("token")));
  qputenv("VELTRIX_API_URL", service.baseUrl().toUtf8());
  auto api = api::getAppApi();
  TimeLedger ledger;
  ClaimStatementClock claimStatements;
  api->client().addInterceptor(std::make_shared<InFlightClock>(ledger));
  locator().add<api::VeltrixApi>(api);

  auto& runs = runsOf()[{journal, items}];
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("veltrix-v011.db"));
    auto database = std::make_shared<db::AppDb>([file] { return file; });
    locator().add<db::AppDb>(database);
    Observable<bool> online{true};
    OutgoingDispatcher dispatcher(*database, online);
    dispatcher.onStep = [&ledger](OutgoingDispatcher::Step step, bool started) {
      if (started) {
        ledger.begin(activityOf(step));
      } else {
        ledger.end(activityOf(step));
      }
    };
    runTask(database->run<void>([journal, &claimStatements](db::DbContext& c) {
      claimStatements.installOn(c);
      if (journal == Journal::rollback) c.connection().exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
      if (journal == Journal::walSyncAtCheckpoint) c.connection().exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    }));
    queueLotUpdates(*database, dispatcher, items);
    ledger.reset();
    claimStatements.reset();
    const double cpuStart = processCpuMicros();
    state.ResumeTiming();

    const bool sent = sendAll(*database, dispatcher);

    state.PauseTiming();
    if (sent) runs.push_back(figuresOf(ledger.spentNs(), claimStatements.ns(), items, processCpuMicros() - cpuStart));
    locator().remove<db::AppDb>();
    state.ResumeTiming();
    if (!sent) {
      state.SkipWithError("the dispatcher stopped sending: the items wait for retries");
      break;
    }
  }
  if (!runs.empty()) {
    const RunFigures& run = runs.back();
    state.counters["items_per_s"] = run.itemsPerSecond;
    state.counters["our_us_per_item"] = run.overhead();
    state.counters["claim_us"] = run.claim;
    state.counters["write_us"] = run.outcomeWrite;
    state.counters["rest_us"] = run.rest;
  }
  locator().remove<api::VeltrixApi>();
  locator().remove<api::ApiSession>();
}
BENCHMARK(BM_DispatchLotUpdates)
    ->ArgNames({"items", "journal"})
    ->Apply([](benchmark::internal::Benchmark* runs) {
      for (int i = 0; i < kRuns; ++i) {
        runs->Args({kSmallQueue, int(Journal::asOpened)});
        runs->Args({kLargeQueue, int(Journal::asOpened)});
      }
    })
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_DispatchLotUpdates)
    ->ArgNames({"items", "journal"})
    ->ArgsProduct({{kSmallQueue, kLargeQueue}, {int(Journal::rollback), int(Journal::walSyncAtCheckpoint)}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// --- The claim and a sync over a long history of sent items

// The sent items of the long history; a smoke run keeps a hundredth.
const int kHistory = bench::scaled(100'000, 400);
// The lots and notes the outbox names, and what waits in it.
const int kWorldLots = bench::scaled(2'000, 40);
const int kNotesPerLot = 2;
const int kRefusedNoteCreations = bench::scaled(50, 2);
const int kRefusedNoteEdits = bench::scaled(50, 2);
const int kPhotosPerRefusedNote = 3;
const int kRefusedLotEdits = bench::scaled(100, 2);
const int kRefusedLots = bench::scaled(20, 2);
const int kQueuedLotEdits = bench::scaled(400, 8);
// Claims of each band per outbox, and syncs of each kind.
const int kClaims = bench::scaled(500, 20);
const int kSyncs = bench::runs(5);

// The aims: one claim at most 1 ms with the history, and at most 1.2 times its
// time without; the statements on the outbox during one sync at most 10 ms.
constexpr double kMaxClaimMicros = 1000;
constexpr double kMaxClaimGrowth = 1.2;
constexpr double kMaxSyncScanMicros = 10'000;

// The CPU time the calling thread has used, in microseconds.
double threadCpuMicros() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// The lots, notes and photos of the world, then `history` sent and canceled
// items of them, then the unsent work.
void seedHistoryWorld(const db::AppDb& database, db::DbContext& c, int history) {
  const auto stamped = [](auto row) {
    row.createdAt = Timestamp::fromUnixSeconds(1000, true);
    row.updatedAt = Timestamp::fromUnixSeconds(1000, true);
    return row;
  };
  database.market().insertIn(c, stamped(db::testing::rows::market(1, QStringLiteral("Austin"))));
  database.account().insertIn(c, stamped(db::testing::rows::account(100, 1, QStringLiteral("Acme"))));
  database.community().insertIn(c, stamped(db::testing::rows::community(10, 1, QStringLiteral("Oak Hill"))));
  const auto lot = [&](const QString& id, bool synced) {
    db::JobSiteCompanion row;
    row.jobSiteIdExternal = id;
    row.communityId = 10;
    row.accountId = 100;
    row.identifier = id;
    row.identifierMethod = IdentifierMethod::manual;
    row.syncStatus = synced ? SyncStatus::synced : SyncStatus::pending;
    database.jobSite().insertIn(c, stamped(row));
  };
  const auto note = [&](const QString& id, const QString& lotId, bool synced) {
    db::JobSiteNoteCompanion row;
    row.jobSiteNoteIdExternal = id;
    row.jobSiteIdExternal = lotId;
    row.category = NoteCategory::lot;
    row.content = std::optional<QString>(QStringLiteral("Slab poured"));
    row.createdBy = 1;
    row.updatedBy = 1;
    row.syncStatus = synced ? SyncStatus::synced : SyncStatus::pending;
    database.jobSiteNote().insertIn(c, stamped(row));
  };
  const auto photo = [&](const QString& id, const QString& noteId, const QString& lotId) {
    db::JobSiteNoteAttachmentCompanion row;
    row.jobSiteNoteAttachmentIdExternal = id;
    row.jobSiteNoteIdExternal = noteId;
    row.jobSiteIdExternal = lotId;
    row.fileExtension = QStringLiteral("jpg");
    row.createdBy = 1;
    row.updatedBy = 1;
    database.jobSiteNoteAttachment().insertIn(c, stamped(row));
  };
  // An outbox item; refused ones keep the service's reason.
  const auto item = [&c](const std::optional<QString>& group, db::OutgoingType type, EntityType entityType,
                         const QString& entity, db::OutgoingItemStatus status) {
    c.execute(QStringLiteral("INSERT INTO OutgoingItem (group_key, type, outgoing_type, entity_type, entity_id, "
                             "priority, max_failure_count, retry_delay_secs, lock_expires_secs, status, "
                             "failure_count, data) VALUES (?1, 'T', ?2, ?3, ?4, ?5, 10, 30, 3600, ?6, 0, '[]')"),
              {group ? db::SqlValue(*group) : db::SqlValue(), db::positionOf(type),
               std::int64_t(db::EntityTypeConverter::toSql(entityType)), entity,
               std::int64_t(type == db::OutgoingType::jobSiteNoteAttachmentUpload ? 25 : 50), db::positionOf(status)});
    if (status == db::OutgoingItemStatus::failed)
      db::writeOutboxRefusal(c, c.connection().lastInsertRowid(), QStringLiteral("Not allowed."));
  };
  const auto lotId = [](int i) { return QStringLiteral("L%1").arg(i); };
  const auto noteId = [](int i) { return QStringLiteral("N%1").arg(i); };
  for (int i = 0; i < kWorldLots; ++i) lot(lotId(i), true);
  for (int i = 0; i < kWorldLots * kNotesPerLot; ++i) note(noteId(i), lotId(i / kNotesPerLot), true);

  // The history: edits of the lots; creations, edits and photos of the notes.
  for (int i = 0; i < history; ++i) {
    const auto status = i % 10 == 9 ? db::OutgoingItemStatus::canceled : db::OutgoingItemStatus::success;
    const QString n = noteId(i % (kWorldLots * kNotesPerLot));
    switch (i % 4) {
      case 0:
        item(std::nullopt, db::OutgoingType::jobSiteUpdate, EntityType::jobSite, lotId(i % kWorldLots), status);
        break;
      case 1:
        item(n, db::OutgoingType::jobSiteNoteCreate, EntityType::jobSiteNote, n, status);
        break;
      case 2:
        item(n, db::OutgoingType::jobSiteNoteUpdate, EntityType::jobSiteNote, n, status);
        break;
      default:
        item(n, db::OutgoingType::jobSiteNoteAttachmentUpload, EntityType::jobSiteNoteAttachment,
             QStringLiteral("H%1").arg(i), status);
    }
  }

  const auto failed = db::OutgoingItemStatus::failed;
  const auto pending = db::OutgoingItemStatus::pending;
  const auto waitingPhotos = [&](const QString& n, const QString& l) {
    for (int p = 0; p < kPhotosPerRefusedNote; ++p) {
      const QString id = n + QStringLiteral("-P%1").arg(p);
      photo(id, n, l);
      item(n, db::OutgoingType::jobSiteNoteAttachmentUpload, EntityType::jobSiteNoteAttachment, id, pending);
    }
  };
  for (int i = 0; i < kRefusedNoteCreations; ++i) {
    const QString n = QStringLiteral("RN%1").arg(i);
    note(n, lotId(i), false);
    item(n, db::OutgoingType::jobSiteNoteCreate, EntityType::jobSiteNote, n, failed);
    waitingPhotos(n, lotId(i));
  }
  for (int i = 0; i < kRefusedNoteEdits; ++i) {
    const QString n = noteId(i * kNotesPerLot);
    item(n, db::OutgoingType::jobSiteNoteUpdate, EntityType::jobSiteNote, n, failed);
    waitingPhotos(n, lotId(i));
  }
  for (int i = 0; i < kRefusedLotEdits; ++i)
    item(std::nullopt, db::OutgoingType::jobSiteUpdate, EntityType::jobSite, lotId(kWorldLots - 1 - i), failed);
  for (int i = 0; i < kRefusedLots; ++i) {
    const QString l = QStringLiteral("RL%1").arg(i);
    const QString n = QStringLiteral("RLN%1").arg(i);
    lot(l, false);
    note(n, l, false);
    photo(n + QStringLiteral("-P"), n, l);
    item(std::nullopt, db::OutgoingType::jobSiteCreate, EntityType::jobSite, l, failed);
    item(std::nullopt, db::OutgoingType::jobSiteUpdate, EntityType::jobSite, l, pending);
    item(n, db::OutgoingType::jobSiteNoteCreate, EntityType::jobSiteNote, n, pending);
    item(n, db::OutgoingType::jobSiteNoteAttachmentUpload, EntityType::jobSiteNoteAttachment, n + QStringLiteral("-P"),
         pending);
  }
  for (int i = 0; i < kQueuedLotEdits; ++i)
    item(std::nullopt, db::OutgoingType::jobSiteUpdate, EntityType::jobSite,
         lotId(kWorldLots / 2 + i % std::max(1, kQueuedLotEdits / kUpdatesPerLot)), pending);
}

// One outbox of the history runs, on a file of its own.
struct HistoryOutbox {
  explicit HistoryOutbox(const QTemporaryDir& dir, const QString& name, int history)
      : file(dir.filePath(name)), database(std::make_shared<db::AppDb>([f = file] { return f; })) {
    runTask(database->transaction<void>(
        [history, db = database.get()](db::DbContext& c) { seedHistoryWorld(*db, c, history); }));
    runTask(database->run<void>([this](db::DbContext& c) { probe.installOn(c); }));
  }
  ~HistoryOutbox() {
    runTask(database->run<void>([](db::DbContext& c) { test::OutboxStatementProbe::takeOffFrom(c); }));
  }
  HistoryOutbox(const HistoryOutbox&) = delete;
  HistoryOutbox& operator=(const HistoryOutbox&) = delete;

  // One claim of the band, on the worker: its wall time and the worker's CPU
  // time, in microseconds. The items it took are let go after the clocks
  // stop, so every claim meets the same outbox.
  std::pair<double, double> claimMicros(std::int64_t minPriority, std::int64_t maxPriority, std::int64_t count) {
    return runTask(database->run<std::pair<double, double>>([=, this](db::DbContext& c) {
      const double cpuStart = threadCpuMicros();
      QElapsedTimer timer;
      timer.start();
      const auto claimed = database->getNextOutgoingItems(minPriority, maxPriority, count).getIn(c);
      const double wall = double(timer.nsecsElapsed()) / 1e3;
      const double cpu = threadCpuMicros() - cpuStart;
      for (const auto& item : claimed)
        c.execute(QStringLiteral("UPDATE OutgoingItem SET lock_time = NULL, lock_expires_time = NULL WHERE "
                                 "item_id = ?1"),
                  {item.itemId});
      return std::pair{wall, cpu};
    }));
  }

  // The time of the statements on the outbox while one result is stored.
  double syncScanMicros(const SyncResults& result, bool full) {
    probe.reset();
    db::Batch batch;
    sync::AfterCommit afterCommit;
    if (full) sync::addInitialSteps(batch, *database, result, afterCommit);
    else sync::addDeltaSteps(batch, *database, result, afterCommit);
    runTask(database->batch(std::move(batch)));
    for (const auto& action : afterCommit) action();
    return double(probe.nanoseconds()) / 1e3;
  }

  QString file;
  std::shared_ptr<db::AppDb> database;
  test::OutboxStatementProbe probe;
};

// The delta: notes the service changed, among them some with a refused edit
// (the sync keeps the user's text); the full: the organisation, the lots
// and notes, as the service has them.
SyncResults historySyncResult(bool full) {
  using namespace test::samples;
  std::vector<Json> notes;
  for (int i = 0; i < std::min(20, kWorldLots); ++i)
    notes.push_back(note(QStringLiteral("N%1").arg(i * kNotesPerLot).toStdString(),
                         QStringLiteral("L%1").arg(i).toStdString(), "Changed at the service"));
  if (!full) return standardSerializers().fromJson<SyncResults>(result("delta", kT1, {}, {{"job_site_notes", notes}}));
  std::vector<Json> lots;
  for (int i = 0; i < kWorldLots; ++i)
    lots.push_back(lot(QStringLiteral("L%1").arg(i).toStdString(), 10, 100, std::to_string(i)));
  return standardSerializers().fromJson<SyncResults>(result("initial", kT1, {},
                                                            {{"markets", {market(1)}},
                                                             {"accounts", {account(100, 1)}},
                                                             {"communities", {community(10, 1)}},
                                                             {"job_sites", lots},
                                                             {"job_site_notes", notes}}));
}

// Each figure's runs without ([0]) and with ([1]) the history.
struct HistoryFigures {
  std::vector<double> highClaims[2];
  std::vector<double> highClaimsCpu[2];
  std::vector<double> lowClaims[2];
  std::vector<double> lowClaimsCpu[2];
  std::vector<double> deltaScans[2];
  std::vector<double> fullScans[2];
  bool ran = false;
};

HistoryFigures& historyFigures() {
  static HistoryFigures figures;
  return figures;
}

void BM_ClaimAndSyncOverHistory(benchmark::State& state) {
  HistoryFigures& figures = historyFigures();
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    HistoryOutbox without(dir, QStringLiteral("without.db"), 0);
    HistoryOutbox with(dir, QStringLiteral("with.db"), kHistory);
    HistoryOutbox* outboxes[2] = {&without, &with};
    state.ResumeTiming();
    for (int i = 0; i < kClaims; ++i) {
      for (int side = 0; side < 2; ++side) {
        const auto [highWall, highCpu] = outboxes[side]->claimMicros(50, 100, 2);
        figures.highClaims[side].push_back(highWall);
        figures.highClaimsCpu[side].push_back(highCpu);
        const auto [lowWall, lowCpu] = outboxes[side]->claimMicros(0, 49, 1);
        figures.lowClaims[side].push_back(lowWall);
        figures.lowClaimsCpu[side].push_back(lowCpu);
      }
    }
    const SyncResults delta = historySyncResult(false);
    const SyncResults full = historySyncResult(true);
    for (int i = 0; i < kSyncs; ++i) {
      for (int side = 0; side < 2; ++side) {
        figures.deltaScans[side].push_back(outboxes[side]->syncScanMicros(delta, false));
        figures.fullScans[side].push_back(outboxes[side]->syncScanMicros(full, true));
      }
    }
    figures.ran = true;
  }
  state.counters["claim_us"] = median(figures.lowClaims[1]);
  state.counters["sync_scan_us"] = median(figures.fullScans[1]);
}
BENCHMARK(BM_ClaimAndSyncOverHistory)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

double percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, std::size_t(share * double(values.size())))];
}

void printHistoryAims() {
  const HistoryFigures& figures = historyFigures();
  if (!figures.ran) return;
  const QByteArray history = sizeText(kHistory);
  std::printf(
      "\nThe outbox over its history: %s sent items, beside none; waiting in both: %d refused note "
      "creations and %d refused note edits with %d photos each, %d refused lot edits, %d refused lots "
      "with their edit, note and photo, %s queued lot edits\n",
      history.constData(), kRefusedNoteCreations, kRefusedNoteEdits, kPhotosPerRefusedNote, kRefusedLotEdits,
      kRefusedLots, sizeText(kQueuedLotEdits).constData());
  const auto claims = [&](const char* band, const std::vector<double>(&runs)[2], const std::vector<double>(&cpu)[2]) {
    const double without = median(runs[0]);
    const double with = median(runs[1]);
    std::printf(
        "  one %s claim, us: median %.1f without the history, %.1f with it (90th percentile %.1f, %.1f; "
        "the worker's CPU, median %.1f, %.1f; %zu claims each)\n",
        band, without, with, percentile(runs[0], 0.9), percentile(runs[1], 0.9), median(cpu[0]), median(cpu[1]),
        runs[1].size());
    return std::pair{without, with};
  };
  const auto [highWithout, highWith] = claims("high-band", figures.highClaims, figures.highClaimsCpu);
  const auto [lowWithout, lowWith] = claims("low-band", figures.lowClaims, figures.lowClaimsCpu);
  const double worstWith = std::max(highWith, lowWith);
  const double growth = std::max(highWith / highWithout, lowWith / lowWithout);
  std::printf("aim: one claim at most %.0f us with %s sent items: %.1f us (the slower band's median)  %s\n",
              kMaxClaimMicros, history.constData(), worstWith, worstWith <= kMaxClaimMicros ? "met" : "NOT met");
  std::printf(
      "aim: one claim with the history at most %.1fx its time without: %.2fx (the larger band's ratio of "
      "medians)  %s\n",
      kMaxClaimGrowth, growth, growth <= kMaxClaimGrowth ? "met" : "NOT met");
  const auto scans = [&](const char* kind, const std::vector<double>(&runs)[2]) {
    std::printf("  statements on the outbox in a %s sync, us by run: without the history", kind);
    for (double run : runs[0]) std::printf(" %.0f", run);
    std::printf("; with it");
    for (double run : runs[1]) std::printf(" %.0f", run);
    std::printf("\n");
    return *std::max_element(runs[1].begin(), runs[1].end());
  };
  const double worstScan = std::max(scans("delta", figures.deltaScans), scans("full", figures.fullScans));
  std::printf("aim: a sync's statements on the outbox at most %.0f ms with %s sent items: worst run %.2f ms  %s\n",
              kMaxSyncScanMicros / 1e3, history.constData(), worstScan / 1e3,
              worstScan <= kMaxSyncScanMicros ? "met" : "NOT met");
}

}  // namespace
}  // namespace veltrix

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  veltrix::bench::waitAsBenchmarksDo();
  // The dispatcher's debug lines are still built, only not printed.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg) fprintf(stderr, "%s\n", qPrintable(text));
  });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  veltrix::printAims();
  veltrix::printHistoryAims();
  return 0;
}
