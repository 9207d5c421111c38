// 10,000 queued lot updates sent through the dispatcher to the stand-in
// service on loopback: items per second, and the dispatcher's own time per
// item (the time during which no request was in flight).
//
// Arguments: the number of items, and the journal: 0 as the program opens
// the file (write-ahead log synced at every commit), 1 SQLite's default
// rollback journal synced at every commit, 2 the write-ahead log synced only
// at checkpoints (faster, but a power cut may lose the last commits).

#include "outgoing_dispatcher/outgoing_dispatcher.h"

#include "bench_support.h"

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
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

#include <nlohmann/json.hpp>

namespace veltrix {
namespace {

using bench::runToEnd;

// Four updates per lot, which the outbox sends in order.
constexpr int kUpdatesPerLot = 4;

enum class Journal { asOpened = 0, rollback = 1, walSyncAtCheckpoint = 2 };

// The aims: the dispatcher's own time per item at most 2 ms, and no more per
// item with 10,000 queued than with 1,000 (a margin of half for noise).
constexpr double kMaxOverheadMicros = 2000;
constexpr double kMaxGrowth = 1.5;

std::map<std::pair<Journal, int>, double>& overheadByRun() {
  static std::map<std::pair<Journal, int>, double> runs;
  return runs;
}

const char* journalName(Journal journal) {
  switch (journal) {
    case Journal::asOpened: return "write-ahead log, synced at every commit (as opened)";
    case Journal::rollback: return "rollback journal, synced at every commit";
    case Journal::walSyncAtCheckpoint: return "write-ahead log, synced at checkpoints";
  }
  return "";
}

// Prints each journal's figures beside the aims.
void printAims() {
  std::printf("\nAims: overhead per item <= %.0f us; per-item overhead at 10,000 items <= %.1f x that at 1,000\n",
              kMaxOverheadMicros, kMaxGrowth);
  for (Journal journal : {Journal::asOpened, Journal::rollback, Journal::walSyncAtCheckpoint}) {
    const auto small = overheadByRun().find({journal, 1'000});
    const auto large = overheadByRun().find({journal, 10'000});
    if (small == overheadByRun().end() || large == overheadByRun().end()) continue;
    const double growth = large->second / small->second;
    const bool met = small->second <= kMaxOverheadMicros && large->second <= kMaxOverheadMicros && growth <= kMaxGrowth;
    std::printf("  %-55s 1,000: %7.0f us  10,000: %7.0f us  growth %.2f  %s\n", journalName(journal), small->second,
                large->second, growth, met ? "met" : "NOT met");
  }
}

class Session : public api::ApiSession {
 public:
  std::optional<QString> sessionToken() const override { return QStringLiteral("token"); }
  QString appVersion() const override { return QStringLiteral("1.0.0"); }
  bool isLightMode() const override { return false; }
  void setRoles(const std::set<UserRole>&) override {}
  QCoro::Task<> revokeTokenData() override { co_return; }
};

// Adds up the time during which at least one request was in flight.
class InFlightClock : public api::Interceptor {
 public:
  QCoro::Task<> onRequest(api::RequestOptions&) override {
    if (active_++ == 0) started_ = timer_.nsecsElapsed();
    co_return;
  }
  QCoro::Task<> onResponse(api::HttpResponse&) override {
    ended();
    co_return;
  }
  QCoro::Task<std::optional<api::HttpResponse>> onError(const api::HttpClientError&) override {
    ended();
    co_return std::nullopt;
  }
  void reset() {
    timer_.start();
    busyNs_ = 0;
    active_ = 0;
  }
  std::int64_t busyNs() const { return busyNs_; }

 private:
  void ended() {
    if (--active_ == 0) busyNs_ += timer_.nsecsElapsed() - started_;
  }
  QElapsedTimer timer_;
  std::int64_t started_ = 0;
  std::int64_t busyNs_ = 0;
  int active_ = 0;
};

std::int64_t pendingCount(db::AppDb& database) {
  auto count = database.run<std::int64_t>([](db::DbContext& c) {
    std::int64_t n = 0;
    c.forEachRow(QStringLiteral("SELECT COUNT(*) FROM OutgoingItem WHERE status = 0"), {},
                 [&n](const db::ResultRow& r) { n = r.intAt(0); });
    return n;
  });
  const std::int64_t result = runToEnd(std::move(count));
  return result;
}

void BM_DispatchLotUpdates(benchmark::State& state) {
  const int items = int(state.range(0));
  const auto journal = Journal(state.range(1));
  const int lots = items / kUpdatesPerLot;
  test::FakeService service;
  if (!service.start()) {
    state.SkipWithError("the stand-in service did not start");
    return;
  }
  JobSiteResult::Builder accepted;
  accepted.success(true);
  service.on("POST", QStringLiteral("/jobsite/update"),
             test::FakeResponse::json(QByteArray::fromStdString(standardSerializers().toJson(accepted.build()).dump())));
  locator().add<api::ApiSession>(std::make_shared<Session>());
  qputenv("VELTRIX_API_URL", service.baseUrl().toUtf8());
  auto api = api::getAppApi();
  auto clock = std::make_shared<InFlightClock>();
  api->client().addInterceptor(clock);
  locator().add<api::VeltrixApi>(api);

  double itemsPerSecond = 0;
  double overheadMicros = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("veltrix-v011.db"));
    auto database = std::make_shared<db::AppDb>([file] { return file; });
    locator().add<db::AppDb>(database);
    Observable<bool> online{true};
    OutgoingDispatcher dispatcher(*database, online);
    runToEnd(database->run<void>([journal](db::DbContext& c) {
      if (journal == Journal::rollback) c.connection().exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
      if (journal == Journal::walSyncAtCheckpoint) c.connection().exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    }));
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
    runToEnd(database->batch(std::move(batch)));
    clock->reset();
    QElapsedTimer wall;
    wall.start();
    state.ResumeTiming();

    while (pendingCount(*database) > 0) runToEnd(dispatcher.executeOutgoingItems());

    state.PauseTiming();
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    itemsPerSecond = items / seconds;
    overheadMicros = double(wall.nsecsElapsed() - clock->busyNs()) / 1e3 / items;
    locator().remove<db::AppDb>();
    state.ResumeTiming();
  }
  state.counters["items_per_s"] = itemsPerSecond;
  state.counters["overhead_us_per_item"] = overheadMicros;
  overheadByRun()[{journal, items}] = overheadMicros;
  locator().remove<api::VeltrixApi>();
  locator().remove<api::ApiSession>();
}
BENCHMARK(BM_DispatchLotUpdates)
    ->ArgNames({"items", "journal"})
    ->ArgsProduct({{1'000, 10'000}, {0, 1, 2}})
    ->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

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
