// An initial sync of 50,000 lots, 200,000 tasks, 100,000 notes and 200,000
// attachment records, served by the loopback stand-in from its own thread,
// fetched, decoded and stored by SyncService into a real database file.
// Run by hand:
//   build/bench/sync/bench_sync
// Five runs in one process, each into a new database file. Each reports the
// attempt's time, rows per second, the memory it added at its peak, the
// longest time the UI thread's event loop went without running and how often
// it went more than 50 ms (a 1 ms timer measures the gaps; the stacks of the
// longest gap go to the standard error); then the rows per second of bare
// inserts of the same rows, measured in the same run, and the time of the
// download run that follows (left out with VELTRIX_BENCH_SKIP_DOWNLOAD_RUN
// set). A table at the end holds every run and how many runs meet each aim.

#include "bench_support.h"
#include "common/bench_answer.h"
#include "common/bench_session.h"
#include "common/log_copy.h"
#include "common/run_figures.h"
#include "common/stall_probe.h"
#include "common/stand_in.h"
#include "process_memory.h"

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
#include "database/schema.h"
#include "database/sqlite.h"
#include "fake_service/fake_service.h"
#include "helpers/storage_extensions.h"
#include "platform/connectivity.h"
#include "platform/free_space.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <malloc.h>
#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

using namespace veltrix;
using veltrix::bench::procStatusKilobytes;
using veltrix::bench::resetPeakMemory;
using veltrix::bench::runTask;
using veltrix::bench::StallProbe;

namespace {

const int kCommunities = bench::scaled(500);
const int kLots = bench::scaled(50'000);
const int kTasks = bench::scaled(200'000);
const int kNotes = bench::scaled(100'000);
const int kAttachments = bench::scaled(200'000);
const int kThumbnailsOnDisk = bench::scaled(10'000);

class AmpleSpace : public FreeSpaceSource {
 public:
  QCoro::Task<std::int64_t> freeBytes(QString) override { co_return std::int64_t(1) << 40; }
};

using bench::AnswerWriter;
using bench::lotId;

std::string noteId(int i) { return "note-" + std::to_string(i) + "-Kp2Lm"; }

std::string initialAnswer() {
  AnswerWriter w;
  w.text.reserve(std::size_t(bench::scaled(300)) * 1024 * 1024);
  bench::beginInitialResult(w);
  bench::writeCommunities(w, kCommunities);
  bench::writeLots(w, kLots, kCommunities);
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
  bench::endAnswer(w);
  return std::move(w.text);
}

// Copies every row of `from` into a new file with the same schema, the way
// hand-written code would: one prepared INSERT per table, values bound one
// by one, all in one transaction. The file keeps the program's journal (a
// write-ahead log, synced at every commit) or SQLite's default one. Only the
// inserts and the commit are timed: the rows are read ahead, a slice at a time.
struct BareFigures {
  double seconds = 0;
  double commitSeconds = 0;  // the COMMIT alone, within `seconds`
  std::int64_t rows = 0;
};

const QStringList kDeviceTables{QStringLiteral("OutgoingItem"), QStringLiteral("RemovedAttachment"),
                                QStringLiteral("DbSetting")};

enum class Journal { writeAheadLog, defaultJournal };

BareFigures bareInsertsOf(const QString& from, const QString& to, Journal journal) {
  db::Connection source = db::Connection::open(from);
  db::Connection target = db::Connection::open(to);
  if (journal == Journal::writeAheadLog) target.useDurableJournal();
  {
    db::StatementCache cache;
    db::DbContext context(target, cache);
    db::openAppDatabase(context);
  }
  constexpr int kSlice = 20'000;
  BareFigures figures;
  QElapsedTimer timed;
  auto timeIt = [&figures, &timed](auto&& work) {
    timed.start();
    work();
    figures.seconds += double(timed.nsecsElapsed()) / 1e9;
  };
  timeIt([&] {
    target.exec(QStringLiteral("BEGIN"));
    // The same foreign-key work as the sync, whatever order the tables come in.
    target.exec(QStringLiteral("PRAGMA defer_foreign_keys = ON"));
  });
  for (const db::TableInfo* table : db::allTables()) {
    // Only what the sync stores; the rest belongs to the device.
    if (kDeviceTables.contains(table->name)) continue;
    QStringList names;
    QStringList parameters;
    for (const db::ColumnInfo& column : table->columns) {
      names << column.sqlName;
      parameters << QStringLiteral("?%1").arg(parameters.size() + 1);
    }
    db::Statement read = source.prepare(QStringLiteral("SELECT %1 FROM %2").arg(names.join(u','), table->name));
    db::Statement insert = target.prepare(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table->name, names.join(u','), parameters.join(u',')));
    const int columns = int(names.size());
    bool more = true;
    while (more) {
      std::vector<std::vector<db::SqlValue>> slice;
      while (int(slice.size()) < kSlice && (more = read.step())) {
        auto& row = slice.emplace_back();
        row.reserve(std::size_t(columns));
        for (int i = 0; i < columns; ++i) row.push_back(read.columnValue(i));
      }
      timeIt([&] {
        for (const auto& row : slice) {
          for (int i = 0; i < columns; ++i) insert.bind(i + 1, row[std::size_t(i)]);
          insert.run();
          insert.reset();
        }
      });
      figures.rows += std::int64_t(slice.size());
    }
  }
  const double beforeCommit = figures.seconds;
  timeIt([&] { target.exec(QStringLiteral("COMMIT")); });
  figures.commitSeconds = figures.seconds - beforeCommit;
  return figures;
}

struct RunFigures {
  double seconds = 0;
  double rowsPerSecond = 0;
  double bareRowsPerSecond = 0;         // bare inserts into a write-ahead log, as the program's file
  double bareDefaultRowsPerSecond = 0;  // bare inserts under SQLite's default journal
  double bareCommitMs = 0;              // the COMMIT of the bare write-ahead log
  double bareDefaultCommitMs = 0;       // the COMMIT of the bare default journal
  double peakAddedMb = 0;
  double longestStallMs = 0;
  double longestBusyStallMs = 0;
  int stallsOver50 = 0;
};

const int kRuns = bench::runs(5);
using bench::kStallAimMs;
constexpr double kMemoryAim = 1.5;      // times the answer's text
constexpr double kThroughputAim = 0.8;  // times bare inserts

void printSummary(const std::vector<RunFigures>& runs, double answerMb) {
  std::printf("\nInitial sync, %d runs in one process, each into a new database file; answer %.1f MB | load %s\n",
              int(runs.size()), answerMb, qPrintable(bench::loadAverage()));
  std::printf("%4s %8s %10s %10s %7s %10s %7s %9s %7s %11s %11s %6s %10s %10s\n", "run", "time_s", "rows/s", "wal_r/s",
              "ratio", "dflt_r/s", "ratio", "peak_MB", "xtext", "stall_ms", "busy_ms", ">50ms", "wal_cmt", "dflt_cmt");
  int stallOk = 0, memoryOk = 0, throughputOk = 0, throughputDefaultOk = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const RunFigures& r = runs[i];
    const double ratio = r.rowsPerSecond / r.bareRowsPerSecond;
    const double ratioDefault = r.rowsPerSecond / r.bareDefaultRowsPerSecond;
    const double memory = r.peakAddedMb / answerMb;
    stallOk += r.longestStallMs <= kStallAimMs;
    memoryOk += memory <= kMemoryAim;
    throughputOk += ratio >= kThroughputAim;
    throughputDefaultOk += ratioDefault >= kThroughputAim;
    std::printf("%4zu %8.2f %10.0f %10.0f %7.2f %10.0f %7.2f %9.1f %7.2f %11.0f %11.1f %6d %10.0f %10.0f\n", i + 1,
                r.seconds, r.rowsPerSecond, r.bareRowsPerSecond, ratio, r.bareDefaultRowsPerSecond, ratioDefault,
                r.peakAddedMb, memory, r.longestStallMs, r.longestBusyStallMs, r.stallsOver50, r.bareCommitMs,
                r.bareDefaultCommitMs);
  }
  std::printf("(wal_cmt, dflt_cmt: the COMMIT of the bare inserts in ms, write-ahead log and default journal)\n");
  std::printf("aim: no UI-thread stall over %.0f ms (wall clock): met in %d of %zu runs\n", kStallAimMs, stallOk,
              runs.size());
  std::printf("aim: peak added memory at most %.1fx the answer's text: met in %d of %zu runs\n", kMemoryAim, memoryOk,
              runs.size());
  std::printf(
      "aim: rows stored per second at least %.1fx bare inserts of the same rows (write-ahead log, the "
      "program's journal): met in %d of %zu runs\n",
      kThroughputAim, throughputOk, runs.size());
  std::printf(
      "aim: rows stored per second at least %.1fx bare inserts of the same rows (SQLite's default journal): "
      "met in %d of %zu runs\n",
      kThroughputAim, throughputDefaultOk, runs.size());
}

void BM_InitialSync(benchmark::State& state) {
  QTemporaryDir dir;
  runTask(db::AppPaths::initAt(dir.path()));
  SettingsStore::container(QStringLiteral("veltrix"), dir.path());

  std::string answer = initialAnswer();
  const double answerMb = double(answer.size()) / (1024.0 * 1024.0);
  const bench::StandIn service(QByteArray::fromStdString(answer), [](test::FakeService& more) {
    more.on("GET", QStringLiteral("/jobsite/note/thumbnails"), test::FakeResponse::empty());
  });
  std::string().swap(answer);
  if (!service.started()) {
    state.SkipWithError("the stand-in did not start");
    return;
  }

  locator().add<api::ApiSession>(std::make_shared<bench::BenchSession>());
  qputenv("VELTRIX_API_URL", service.baseUrl().toUtf8());
  locator().add<api::VeltrixApi>(api::getAppApi());
  // Offline during the sync, so the run it starts ends at once; online for
  // the run measured after it. A new LocalState takes the kinds at once.
  auto online = std::make_shared<ManualConnectivitySource>(QList<ConnectionKind>{});
  const auto connect = [&online](QList<ConnectionKind> kinds) {
    online->setKinds(std::move(kinds));
    locator().remove<LocalState>();
    locator().add<LocalState>(std::make_shared<LocalState>(AppInfo{}, online, getStorageInstance()));
  };

  const bool skipDownloadRun = qEnvironmentVariableIsSet("VELTRIX_BENCH_SKIP_DOWNLOAD_RUN");
  std::vector<RunFigures> runs;
  for (auto _ : state) {
    // A first sync goes into a new file, as after a sign-in.
    state.PauseTiming();
    const int run = int(runs.size()) + 1;
    const QString file = dir.filePath(QStringLiteral("run-%1.db").arg(run));
    locator().remove<AttachmentService>();
    locator().remove<db::AppDb>();
    auto database = std::make_shared<db::AppDb>([file] { return file; });
    locator().add<db::AppDb>(database);
    auto attachments = std::make_shared<AttachmentService>(std::make_shared<AmpleSpace>());
    locator().add<AttachmentService>(attachments);
    runTask(database->dbSetting().select().get());
    getStorageInstance().remove(SettingsKeys::kLastSyncServerTime);
    connect({});
    // No rail here to show the pending crawler count.
    auto sync = std::make_unique<SyncService>(*database, locator().get<api::VeltrixApi>(), *attachments,
                                              getStorageInstance(), nullptr);
    malloc_trim(0);
    state.ResumeTiming();

    StallProbe probe;
    const long rssBefore = procStatusKilobytes("VmRSS");
    // Forgets the peak so far, so the next peak is the sync's own.
    resetPeakMemory();
    QElapsedTimer total;
    total.start();
    probe.start();
    sync->resetLastSyncAttempt();
    runTask(sync->trySync());
    probe.stop();
    const double seconds = double(total.nsecsElapsed()) / 1e9;
    state.SetIterationTime(seconds);
    const long peak = procStatusKilobytes("VmHWM");

    const std::int64_t rows = kLots + kTasks + kNotes + kAttachments + kCommunities + 2;
    RunFigures figures;
    figures.seconds = seconds;
    figures.rowsPerSecond = double(rows) / seconds;
    figures.peakAddedMb = double(peak - rssBefore) / 1024.0;
    figures.longestStallMs = double(probe.longestMs());
    figures.longestBusyStallMs = probe.longestBusyMs();
    figures.stallsOver50 = probe.over(50);
    std::fprintf(stderr, "run %d: longest UI-thread gap %lld ms, what ran in it:\n%s", run,
                 static_cast<long long>(probe.longestMs()), qPrintable(probe.longestStacks()));
    state.counters["rows_per_s"] = figures.rowsPerSecond;
    state.counters["peak_added_MB"] = figures.peakAddedMb;
    state.counters["longest_stall_ms"] = figures.longestStallMs;
    state.counters["longest_busy_stall_ms"] = figures.longestBusyStallMs;

    // The same rows by bare inserts, in this run, so a busy moment of the
    // machine weighs on both alike.
    state.PauseTiming();
    // The program's copy of its log goes on after the sync: not under the bare inserts.
    bench::waitForLogCopied(file);
    const BareFigures bare =
        bareInsertsOf(file, dir.filePath(QStringLiteral("bare-%1.db").arg(run)), Journal::writeAheadLog);
    const BareFigures bareDefault =
        bareInsertsOf(file, dir.filePath(QStringLiteral("bare-default-%1.db").arg(run)), Journal::defaultJournal);
    figures.bareRowsPerSecond = double(bare.rows) / bare.seconds;
    figures.bareDefaultRowsPerSecond = double(bareDefault.rows) / bareDefault.seconds;
    figures.bareCommitMs = bare.commitSeconds * 1e3;
    figures.bareDefaultCommitMs = bareDefault.commitSeconds * 1e3;
    state.counters["bare_rows_per_s"] = figures.bareRowsPerSecond;
    state.counters["bare_default_rows_per_s"] = figures.bareDefaultRowsPerSecond;
    if (bare.rows != rows || bareDefault.rows != rows) {
      // Left at once: the timer of a stopped benchmark must not resume.
      sync.reset();
      state.SkipWithError("the sync stored another number of rows");
      break;
    }

    // The download run that follows, online: every thumbnail is missing, some
    // are on disk already and are taken again, the service has none of the
    // others.
    if (skipDownloadRun) {
      sync.reset();
      state.ResumeTiming();
      runs.push_back(figures);
      continue;
    }
    connect({ConnectionKind::ethernet});
    for (int i = 0; i < kAttachments; i += kAttachments / kThumbnailsOnDisk) {
      const int note = i % kNotes;
      QFile thumbnail(db::getThumbnailPath(QString::fromStdString(lotId(note % kLots)),
                                           QString::fromStdString(noteId(note)), QStringLiteral("att-%1-Zr8").arg(i)));
      QDir().mkpath(QFileInfo(thumbnail).absolutePath());
      if (thumbnail.open(QIODevice::WriteOnly)) thumbnail.write("RIFF");
    }
    StallProbe runProbe;
    QElapsedTimer downloadRun;
    downloadRun.start();
    runProbe.start();
    runTask(attachments->startDownloads());
    runProbe.stop();
    state.counters["run_s"] = double(downloadRun.nsecsElapsed()) / 1e9;
    state.counters["run_longest_stall_ms"] = double(runProbe.longestMs());
    sync.reset();
    state.ResumeTiming();
    runs.push_back(figures);
  }
  printSummary(runs, answerMb);
  locator().clear();
  SettingsStore::closeAll();
}

BENCHMARK(BM_InitialSync)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return veltrix::bench::runBenchmarksIn<QApplication>(argc, argv); }
