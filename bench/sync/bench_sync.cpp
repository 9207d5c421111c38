// An initial sync of 50,000 lots, 200,000 tasks, 100,000 notes and 200,000
// attachment records, served by the loopback stand-in from its own thread,
// fetched, decoded and stored by SyncService into a real database file.
// Run by hand:
//   build/bench/sync/bench_sync
// Reports the whole attempt's time, rows per second, the memory it added at
// its peak, the longest time the UI thread's event loop went without running
// and how often it went more than 50 ms (a 2 ms timer measures the gaps);
// then the time and longest stall of the download run that follows.

#include "bench_support.h"

#include "api/api_session.h"
#include "api/veltrix_api.h"
#include "controllers/attachment_service.h"
#include "controllers/local_state.h"
#include "controllers/sync_service.h"
#include "core/async.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "database/app_db.h"
#include "database/app_paths.h"
#include "fake_service/fake_service.h"
#include "platform/connectivity.h"
#include "platform/free_space.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <string>

using namespace veltrix;
using veltrix::bench::runToEnd;

namespace {

constexpr int kCommunities = 500;
constexpr int kLots = 50'000;
constexpr int kTasks = 200'000;
constexpr int kNotes = 100'000;
constexpr int kAttachments = 200'000;
constexpr int kThumbnailsOnDisk = 10'000;

class Session : public api::ApiSession {
 public:
  std::optional<QString> sessionToken() const override { return QStringLiteral("bench"); }
  QString appVersion() const override { return QStringLiteral("1.0.0"); }
  bool isLightMode() const override { return false; }
  void setRoles(const std::set<UserRole>&) override {}
  QCoro::Task<> revokeTokenData() override { co_return; }
};

class AmpleSpace : public FreeSpaceSource {
 public:
  QCoro::Task<std::int64_t> freeBytes(QString) override { co_return std::int64_t(1) << 40; }
};

// --- the answer, written as text: a JSON library would need several times its size.

class Writer {
 public:
  std::string text;
  void raw(const char* s) { text += s; }
  void key(const char* k) {
    text += '"';
    text += k;
    text += "\":";
  }
  void str(const char* k, const std::string& v) {
    key(k);
    text += '"';
    text += v;
    text += "\",";
  }
  void num(const char* k, long long v) {
    key(k);
    text += std::to_string(v);
    text += ',';
  }
  void time(const char* k) { str(k, stamp()); }
  void audit() {
    time("created_at");
    num("created_by", 1 + rng() % 40);
    time("updated_at");
    num("updated_by", 1 + rng() % 40);
  }
  void endRecord() {
    if (text.back() == ',') text.pop_back();
    text += "},";
  }
  void endList() {
    if (text.back() == ',') text.pop_back();
    text += "],";
  }
  std::string stamp() {
    char buffer[40];
    const long long day = rng() % 90;
    std::snprintf(buffer, sizeof buffer, "2024-%02lld-%02lldT%02d:%02d:%02d.%06dZ", 3 + day / 30, 1 + day % 28,
                  int(rng() % 24), int(rng() % 60), int(rng() % 60), int(rng() % 1000000));
    return buffer;
  }
  std::mt19937 rng{20240501};
};

std::string lotId(int i) { return "lot-" + std::to_string(i) + "-Vq3xT9"; }
std::string noteId(int i) { return "note-" + std::to_string(i) + "-Kp2Lm"; }

std::string initialAnswer() {
  Writer w;
  w.text.reserve(std::size_t(300) * 1024 * 1024);
  w.raw("{\"results\":[{\"sync_type\":\"initial\",");
  w.str("server_time", "2024-05-01T08:00:00.000000Z");
  w.raw("\"sync_keys\":[1,2,3],");
  w.raw("\"markets\":[{");
  w.num("market_id", 1);
  w.str("market_name", "Austin");
  w.raw("\"is_user_assigned\":true,");
  w.audit();
  w.endRecord();
  w.endList();
  w.raw("\"accounts\":[{");
  w.num("account_id", 1);
  w.num("market_id", 1);
  w.str("account_name", "Brookline Homes");
  w.raw("\"note_email_recipients\":[\"office@brookline.test\"],");
  w.audit();
  w.endRecord();
  w.endList();
  w.raw("\"communities\":[");
  for (int c = 1; c <= kCommunities; ++c) {
    w.raw("{");
    w.num("community_id", c);
    w.num("market_id", 1);
    w.str("community_name", "Community " + std::to_string(c));
    w.str("community_city", "Austin");
    w.str("community_state", "TX");
    w.raw("\"product_types\":[1,2,4],");
    w.audit();
    w.endRecord();
  }
  w.endList();
  w.raw("\"job_sites\":[");
  const char* statuses[] = {"foundation_status", "framing_status", "preinspection_status", "mechanical_status",
                            "drywall_status", "cabinet_status", "tile_status", "countertop_status",
                            "backsplash_status", "lvt_lvp_status", "sheet_vinyl_status", "wood_status",
                            "carpet_status"};
  for (int i = 0; i < kLots; ++i) {
    const int lotNumber = i / kCommunities + 1;
    w.raw("{");
    w.num("job_site_id", i + 1);
    w.str("job_site_id_external", lotId(i));
    w.num("community_id", i % kCommunities + 1);
    w.num("account_id", 1);
    w.str("identifier", std::to_string(lotNumber) + "-A");
    w.num("identifier_method", 2);
    w.str("job_number", "J" + std::to_string(100000 + i));
    w.str("lot", std::to_string(lotNumber));
    w.str("block", "A");
    w.str("job_address", std::to_string(100 + i) + " Aldrich Street");
    w.str("job_city", "Austin");
    w.str("job_state", "TX");
    w.str("job_zip", "78723");
    w.str("buyer_name", "Buyer " + std::to_string(i));
    w.num("source_type", 0);
    for (const char* status : statuses) {
      w.num(status, w.rng() % 3);
      if (w.rng() % 2) w.time((std::string(status).substr(0, std::string(status).size() - 6) + "updated_at").c_str());
    }
    w.raw("\"hvac_status\":false,");
    w.time("max_status_updated_at");
    w.audit();
    w.endRecord();
  }
  w.endList();
  w.raw("\"job_site_tasks\":[");
  for (int i = 0; i < kTasks; ++i) {
    w.raw("{");
    w.num("job_site_task_id", i + 1);
    w.num("division_id", 1);
    w.num("job_site_id", i % kLots + 1);
    w.num("stage_type", w.rng() % 15);
    w.str("task_name", "Order materials for stage " + std::to_string(i % 7));
    if (i % 3 == 0) {
      w.time("task_completed_at");
      w.num("task_completed_by", 7);
    }
    w.audit();
    w.str("job_site_id_external", lotId(i % kLots));
    w.endRecord();
  }
  w.endList();
  w.raw("\"job_site_notes\":[");
  for (int i = 0; i < kNotes; ++i) {
    w.raw("{");
    w.num("job_site_note_id", i + 1);
    w.str("job_site_note_id_external", noteId(i));
    w.num("job_site_id", i % kLots + 1);
    w.num("note_type", 0);
    w.raw("\"is_email_note\":false,");
    w.num("category", i % 9);
    w.str("content", "Framing inspection passed; drywall delivery set for Tuesday morning, lot " + std::to_string(i));
    w.audit();
    w.str("job_site_id_external", lotId(i % kLots));
    w.raw("\"is_edited\":false,");
    w.endRecord();
  }
  w.endList();
  w.raw("\"job_site_note_attachments\":[");
  for (int i = 0; i < kAttachments; ++i) {
    const int note = i % kNotes;
    w.raw("{");
    w.num("job_site_note_attachment_id", i + 1);
    w.str("job_site_note_attachment_id_external", "att-" + std::to_string(i) + "-Zr8");
    w.str("file_extension", "jpg");
    w.audit();
    w.str("job_site_note_id_external", noteId(note));
    w.str("job_site_id_external", lotId(note % kLots));
    w.endRecord();
  }
  w.endList();
  w.text.pop_back();
  w.raw("}]}");
  return std::move(w.text);
}

long procStatus(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  return -1;
}

// CPU time of the calling thread.
double threadCpuMillis() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The longest gap between two turns of the UI thread's event loop, measured
// twice: on the wall clock, and as the CPU time the UI thread itself spent
// within a gap, which leaves out the time a busy machine kept the thread
// waiting for a core.
struct StallProbe {
  qint64 longest = 0;
  double longestBusy = 0;
  int over50 = 0;
  QElapsedTimer sinceLast;
  double cpuAtLast = 0;
  QTimer timer;

  StallProbe() {
    timer.setInterval(2);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      const qint64 gap = sinceLast.restart();
      const double cpu = threadCpuMillis();
      if (gap > 50) ++over50;
      longest = std::max(longest, gap);
      longestBusy = std::max(longestBusy, cpu - cpuAtLast);
      cpuAtLast = cpu;
    });
  }
  void start() {
    sinceLast.start();
    cpuAtLast = threadCpuMillis();
    timer.start();
  }
  void stop() { timer.stop(); }
};

// Forgets the peak so far, so the next peak is the sync's own.
void resetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

void BM_InitialSync(benchmark::State& state) {
  QTemporaryDir dir;
  runToEnd(db::AppPaths::initAt(dir.path()));
  SettingsStore::container(QStringLiteral("veltrix"), dir.path());

  // The stand-in answers from a thread of its own, so its writing of the
  // answer does not count as the client's stall.
  QThread serverThread;
  auto* service = new test::FakeService();
  service->on("GET", QStringLiteral("/sync/fetch"),
              test::FakeResponse::json(QByteArray::fromStdString(initialAnswer())));
  service->on("POST", QStringLiteral("/sync/ack"), test::FakeResponse::empty());
  service->on("GET", QStringLiteral("/crawler/community/pending"), test::FakeResponse::json("0"));
  service->on("GET", QStringLiteral("/jobsite/note/thumbnails"), test::FakeResponse::empty());
  service->moveToThread(&serverThread);
  serverThread.start();
  bool started = false;
  QMetaObject::invokeMethod(service, [&] { started = service->start(); }, Qt::BlockingQueuedConnection);
  if (!started) {
    state.SkipWithError("the stand-in did not start");
    return;
  }

  locator().add<api::ApiSession>(std::make_shared<Session>());
  qputenv("VELTRIX_API_URL", service->baseUrl().toUtf8());
  locator().add<api::VeltrixApi>(api::getAppApi());
  const QString file = dir.filePath(QStringLiteral("veltrix-v011.db"));
  auto database = std::make_shared<db::AppDb>([file] { return file; });
  locator().add<db::AppDb>(database);
  auto attachments = std::make_shared<AttachmentService>(std::make_shared<AmpleSpace>());
  locator().add<AttachmentService>(attachments);
  // Offline during the sync, so the run it starts ends at once; online for
  // the run measured after it.
  auto online = std::make_shared<ManualConnectivitySource>(QList<ConnectionKind>{});
  runToEnd(database->dbSetting().select().get());
  SyncService sync;

  for (auto _ : state) {
    StallProbe probe;
    const long rssBefore = procStatus("VmRSS");
    resetPeak();
    QElapsedTimer total;
    total.start();
    probe.start();
    sync.resetLastSyncAttempt();
    runToEnd(sync.trySync());
    probe.stop();
    const double seconds = double(total.nsecsElapsed()) / 1e9;
    state.SetIterationTime(seconds);
    const long peak = procStatus("VmHWM");

    const std::int64_t rows = kLots + kTasks + kNotes + kAttachments + kCommunities + 2;
    state.counters["rows"] = double(rows);
    state.counters["rows_per_s"] = double(rows) / seconds;
    state.counters["peak_added_MB"] = double(peak - rssBefore) / 1024.0;
    state.counters["longest_stall_ms"] = double(probe.longest);
    state.counters["stalls_over_50ms"] = double(probe.over50);
    state.counters["longest_busy_stall_ms"] = probe.longestBusy;

    // The download run that follows, online: every thumbnail is missing, some
    // are on disk already and are taken again, the service has none of the
    // others.
    state.PauseTiming();
    online->setKinds({ConnectionKind::ethernet});
    if (!locator().find<LocalState>())
      locator().add<LocalState>(std::make_shared<LocalState>(AppInfo{}, online, getStorageInstance()));
    for (int i = 0; i < kAttachments; i += kAttachments / kThumbnailsOnDisk) {
      const int note = i % kNotes;
      QFile thumbnail(db::getThumbnailPath(QString::fromStdString(lotId(note % kLots)),
                                           QString::fromStdString(noteId(note)),
                                           QStringLiteral("att-%1-Zr8").arg(i)));
      QDir().mkpath(QFileInfo(thumbnail).absolutePath());
      if (thumbnail.open(QIODevice::WriteOnly)) thumbnail.write("RIFF");
    }
    state.ResumeTiming();
    StallProbe runProbe;
    QElapsedTimer run;
    run.start();
    runProbe.start();
    runToEnd(attachments->startDownloads());
    runProbe.stop();
    state.counters["run_s"] = double(run.nsecsElapsed()) / 1e9;
    state.counters["run_longest_stall_ms"] = double(runProbe.longest);
    state.counters["run_longest_busy_stall_ms"] = runProbe.longestBusy;
  }
  locator().clear();
  attachments.reset();
  database.reset();
  QMetaObject::invokeMethod(service, [service] { delete service; }, Qt::BlockingQueuedConnection);
  serverThread.quit();
  serverThread.wait();
  SettingsStore::closeAll();
}

BENCHMARK(BM_InitialSync)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
