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

#include "outgoing_dispatcher/outgoing_dispatcher.h"

#include "bench_support.h"
#include "common/bench_session.h"

#include "api/api_session.h"
#include "api/http_client.h"
#include "api/veltrix_api.h"
#include "core/async.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "fake_service/fake_service.h"
#include "model/job_site_result.h"
#include "model/job_site_update.h"
#include "model/serializers.h"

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

}  // namespace
}  // namespace veltrix

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The dispatcher's debug lines are still built, only not printed.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg) fprintf(stderr, "%s\n", qPrintable(text));
  });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  veltrix::printAims();
  return 0;
}
