// Start-up of the real program with a stored session and a database of
// 50,000 lots: the time from starting the process to its window showing the
// first page ("/lots"), and to the first rows of lots painted on that page
// (the lots of its first communities, read before the rest).
// The program runs offscreen and writes its start-up marks to the standard
// error (VELTRIX_STARTUP_TRACE); this benchmark starts it and times the marks
// as they arrive. The session token lives in the system keyring, so run it
// inside a keyring session:
//   scripts/with-keyring build/bench/startup/bench_startup
// Beside each run of the program it starts a bare Qt Widgets program
// (bench_bare_window, linked with Qt Widgets alone: one plain widget painted
// once) on the same display; the two take turns going first. Five runs in one process; a table at the end
// holds every run and how many meet each aim, the lots on screen held to
// twice the bare window's time in the same run. VELTRIX_BENCH_PROGRAM names
// another build of the program to start instead (to set two builds side by side).

#include "bench_support.h"
#include "common/bench_answer.h"
#include "common/bench_session.h"
#include "common/run_figures.h"
#include "common/stand_in.h"

#include "api/api_session.h"
#include "api/veltrix_api.h"
#include "controllers/attachment_service.h"
#include "controllers/local_state.h"
#include "controllers/session_storage.h"
#include "controllers/sync_service.h"
#include "core/async.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "database/app_db.h"
#include "database/app_paths.h"
#include "helpers/storage_extensions.h"
#include "model/user.h"
#include "platform/connectivity.h"
#include "platform/free_space.h"
#include "platform/token_store.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <optional>

using namespace veltrix;
using veltrix::bench::runTask;

namespace {

const int kCommunities = bench::scaled(500);
const int kLots = bench::scaled(50'000);
constexpr std::int64_t kUserId = 7;
const int kRuns = bench::runs(5);
constexpr double kAimMs = 300;
constexpr double kBareWindowAimRatio = 2;

const char kFirstPageShown[] = "first page shown";
const char kLotsPainted[] = "lot rows painted";
const char kBareWindowPainted[] = "bare window painted";
const char kProgramVariable[] = "VELTRIX_BENCH_PROGRAM";
const QString kToken = QStringLiteral("bench-session");

class AmpleSpace : public FreeSpaceSource {
 public:
  QCoro::Task<std::int64_t> freeBytes(QString) override { co_return std::int64_t(1) << 40; }
};

User signedInUser() {
  UserBuilder builder;
  builder.userId(kUserId)
      .userType(UserType::internal)
      .username(QStringLiteral("field"))
      .email(QStringLiteral("field@brookline.test"))
      .firstName(QStringLiteral("Fran"))
      .lastName(QStringLiteral("Field"))
      .isEnabled(true);
  return builder.build();
}

// The lots, their communities, and the signed-in user assigned to every community.
std::string worldAnswer() {
  bench::AnswerWriter w;
  bench::beginInitialResult(w);
  bench::writeCommunities(w, kCommunities);
  bench::writeLots(w, kLots, kCommunities);
  w.raw("\"users\":[{");
  w.num("user_id", kUserId);
  w.num("user_type", 1);
  w.str("username", "field");
  w.str("email", "field@brookline.test");
  w.str("first_name", "Fran");
  w.str("last_name", "Field");
  w.raw("\"is_enabled\":true,");
  w.endRecord();
  w.endList();
  w.raw("\"community_assignments\":[");
  for (int c = 1; c <= kCommunities; ++c) {
    w.raw("{");
    w.num("community_assignment_id", c);
    w.num("assignment_role", 0);
    w.num("assignment_type", 0);
    w.num("community_id", c);
    w.num("assigned_entity_id", kUserId);
    w.audit();
    w.endRecord();
  }
  w.endList();
  bench::endAnswer(w);
  return std::move(w.text);
}

// Fills the data folder as a signed-in user's client leaves it: settings with
// the user and the last sync time, the database by an initial sync, and the
// session token in the keyring. Returns an error text, or nothing.
std::optional<QString> prepareDataFolder() {
  runTask(db::AppPaths::init());
  SettingsStore& store = getStorageInstance();
  runTask(store.initialize());
  StorageExtensions::writeUser(store, SettingsKeys::kUser, signedInUser());
  session::writeRoles(store, {UserRole::field});

  const bench::StandIn world(QByteArray::fromStdString(worldAnswer()));
  if (!world.started()) return QStringLiteral("the stand-in did not start");
  qputenv("VELTRIX_API_URL", world.baseUrl().toUtf8());
  locator().add<api::ApiSession>(std::make_shared<bench::BenchSession>(kToken));
  locator().add<api::VeltrixApi>(api::getAppApi());
  locator().add<db::AppDb>(std::make_shared<db::AppDb>([] { return db::getDatabaseFile(); }));
  locator().add<LocalState>(std::make_shared<LocalState>(
      AppInfo{}, std::make_shared<ManualConnectivitySource>(QList<ConnectionKind>{}), store));
  locator().add<AttachmentService>(std::make_shared<AttachmentService>(std::make_shared<AmpleSpace>()));
  {
    // No rail here to show the pending crawler count.
    SyncService sync(locator().get<db::AppDb>(), locator().get<api::VeltrixApi>(), locator().get<AttachmentService>(),
                     store, nullptr);
    runTask(sync.trySync());
  }
  locator().clear();

  auto tokens = makeSessionTokenStore(QStringLiteral("Veltrix"));
  runTask(tokens->write(kToken));
  KeychainTokenStore keychain(QStringLiteral("Veltrix"));
  std::optional<QString> stored;
  try {
    stored = runTask(keychain.read());
  } catch (const std::exception&) {}
  if (stored != kToken) return QStringLiteral("no keyring to keep the session in: run inside scripts/with-keyring");
  return std::nullopt;
}

struct RunFigures {
  std::optional<double> pageShownMs;
  std::optional<double> lotsPaintedMs;
  std::optional<double> bareWindowMs;  // the bare window of the same run, painted
  QString allMarks;                    // every mark with its time, in order
};

std::optional<double> elapsedOf(const QHash<QString, double>& marks, const char* mark) {
  const auto it = marks.find(QString::fromLatin1(mark));
  if (it == marks.end()) return std::nullopt;
  return *it;
}

// Starts a program and times its marks as they arrive, until every wanted mark came.
QHash<QString, double> marksOf(const QString& path, const QStringList& arguments,
                               const QProcessEnvironment& environment, const QStringList& wanted) {
  QProcess program;
  program.setProcessEnvironment(environment);
  program.setReadChannel(QProcess::StandardError);
  QHash<QString, double> marks;
  QElapsedTimer clock;
  clock.start();
  program.start(path, arguments);
  const QByteArray prefix = "veltrix-startup: ";
  const auto allCame = [&] {
    return std::all_of(wanted.begin(), wanted.end(), [&](const QString& m) { return marks.contains(m); });
  };
  // Read as they come, not a turn of the event loop later: the marks are timed as read.
  while (clock.elapsed() < test::kWaitLimitMs && !allCame()) {
    if (!program.canReadLine() && !program.waitForReadyRead(int(test::kWaitLimitMs - clock.elapsed()))) break;
    while (program.canReadLine()) {
      const QByteArray line = program.readLine().trimmed();
      if (line.startsWith(prefix))
        marks.insert(QString::fromUtf8(line.mid(prefix.size())), double(clock.nsecsElapsed()) / 1e6);
    }
  }
  program.terminate();
  if (!program.waitForFinished(test::kWaitLimitMs)) {
    program.kill();
    program.waitForFinished(test::kWaitLimitMs);
  }
  return marks;
}

QString programPath() {
  const QString other = qEnvironmentVariable(kProgramVariable);
  return other.isEmpty() ? QStringLiteral(VELTRIX_EXECUTABLE) : other;
}

RunFigures startProgram(const QProcessEnvironment& environment) {
  const QHash<QString, double> marks = marksOf(
      programPath(), {}, environment, {QString::fromLatin1(kFirstPageShown), QString::fromLatin1(kLotsPainted)});
  QList<std::pair<double, QString>> ordered;
  for (auto it = marks.begin(); it != marks.end(); ++it) ordered.append({it.value(), it.key()});
  std::sort(ordered.begin(), ordered.end());
  QStringList described;
  for (const auto& [ms, mark] : ordered) described << QStringLiteral("%1 %2").arg(ms, 0, 'f', 0).arg(mark);
  return {elapsedOf(marks, kFirstPageShown), elapsedOf(marks, kLotsPainted), std::nullopt,
          described.join(QStringLiteral(", "))};
}

std::optional<double> startBareWindow(const QProcessEnvironment& environment) {
  const QHash<QString, double> marks =
      marksOf(QStringLiteral(VELTRIX_BARE_WINDOW), {}, environment, {QString::fromLatin1(kBareWindowPainted)});
  return elapsedOf(marks, kBareWindowPainted);
}

// One run: the program and a bare window, the one going first taking turns.
RunFigures startOnce(const QProcessEnvironment& environment, std::size_t run) {
  std::optional<double> bare;
  if (run % 2 == 1) bare = startBareWindow(environment);
  RunFigures figures = startProgram(environment);
  if (run % 2 == 0) bare = startBareWindow(environment);
  figures.bareWindowMs = bare;
  return figures;
}

QString figure(const std::optional<double>& ms) { return ms ? QString::number(*ms, 'f', 0) : QStringLiteral("-"); }

void printSummary(const std::vector<RunFigures>& runs) {
  std::printf("\nStart-up with a stored session and %d lots, %zu runs of the real program (offscreen)\n", kLots,
              runs.size());
  std::printf("%4s %18s %20s %18s %8s\n", "run", "first_page_ms", "lots_painted_ms", "bare_window_ms", "ratio");
  int shown = 0;
  int painted = 0;
  int reported = 0;
  int besideBare = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const RunFigures& r = runs[i];
    shown += r.pageShownMs && *r.pageShownMs < kAimMs;
    painted += r.lotsPaintedMs && *r.lotsPaintedMs < kAimMs;
    reported += bool(r.lotsPaintedMs);
    const std::optional<double> ratio = r.lotsPaintedMs && r.bareWindowMs
                                            ? std::optional(*r.lotsPaintedMs / std::max(1.0, *r.bareWindowMs))
                                            : std::nullopt;
    besideBare += ratio && *ratio <= kBareWindowAimRatio;
    std::printf("%4zu %18s %20s %18s %8s   marks (ms): %s\n", i + 1, qPrintable(figure(r.pageShownMs)),
                qPrintable(figure(r.lotsPaintedMs)), qPrintable(figure(r.bareWindowMs)),
                ratio ? qPrintable(QString::number(*ratio, 'f', 2)) : "-", qPrintable(r.allMarks));
  }
  std::printf(
      "aim: lots on screen in at most %.0fx the bare window's time in the same run: met in %d of %zu runs "
      "| load %s\n",
      kBareWindowAimRatio, besideBare, runs.size(), qPrintable(bench::loadAverage()));
  std::printf("aim: window shown with the first page in under %.0f ms: met in %d of %zu runs\n", kAimMs, shown,
              runs.size());
  if (reported == 0) {
    std::printf("aim: the first page's lots on screen in under %.0f ms: not measured, the first page reads no lots\n",
                kAimMs);
  } else {
    std::printf("aim: the first page's lots on screen in under %.0f ms: met in %d of %zu runs\n", kAimMs, painted,
                runs.size());
  }
}

void BM_StartUp(benchmark::State& state) {
  QTemporaryDir dir;
  qputenv("VELTRIX_DATA_DIR", dir.path().toUtf8());
  if (const auto problem = prepareDataFolder()) {
    state.SkipWithError(qPrintable(*problem));
    return;
  }
  SettingsStore::closeAll();

  const bench::StandIn service(QByteArrayLiteral("{\"results\":[]}"));
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("VELTRIX_DATA_DIR"), dir.path());
  // What a run ended outright leaves behind (its hand-over socket) goes with the folder.
  environment.insert(QStringLiteral("TMPDIR"), dir.path());
  environment.insert(QStringLiteral("VELTRIX_API_URL"), service.baseUrl());
  environment.insert(QStringLiteral("VELTRIX_STARTUP_TRACE"), QStringLiteral("1"));

  std::vector<RunFigures> runs;
  for (auto _ : state) {
    const RunFigures run = startOnce(environment, runs.size());
    if (run.pageShownMs) state.SetIterationTime(*run.pageShownMs / 1e3);
    state.counters["first_page_ms"] = run.pageShownMs.value_or(-1);
    state.counters["lots_painted_ms"] = run.lotsPaintedMs.value_or(-1);
    state.counters["bare_window_ms"] = run.bareWindowMs.value_or(-1);
    runs.push_back(run);
  }
  printSummary(runs);
}

BENCHMARK(BM_StartUp)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return veltrix::bench::runBenchmarksIn<QApplication>(argc, argv); }
