// The client's background work in a process of its own, for the crash tests
// to kill: the real sync service and outbox dispatcher over a database file
// in the given folder, talking to the stand-in service at the given address.
//
//   crash_child <folder> <service address> run    queues a lot update, syncs and
//                                                 sends, round after round; prints
//                                                 "queued <n>" once item n is stored
//   crash_child <folder> <service address> drain  syncs and sends for some rounds and
//                                                 until nothing is pending, then exits 0

#include "api/api_session.h"
#include "api/veltrix_api.h"
#include "controllers/attachment_service.h"
#include "controllers/navigation_controller.h"
#include "controllers/sync_service.h"
#include "core/async.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "database/app_db.h"
#include "database/app_paths.h"
#include "model/job_site_update.h"
#include "outgoing_dispatcher/outgoing_dispatcher.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>

namespace veltrix {
namespace {

// Ends the process by itself if nobody kills it.
constexpr int kMaxRounds = 400;
// Enough rounds for the stand-in's sync answers to run out.
constexpr int kDrainRounds = 20;

class SignedIn : public api::ApiSession {
 public:
  std::optional<QString> sessionToken() const override { return QStringLiteral("crash-token"); }
  QString appVersion() const override { return QStringLiteral("1.0.0"); }
  bool isLightMode() const override { return false; }
  void setRoles(const std::set<UserRole>&) override {}
  QCoro::Task<> revokeTokenData() override { co_return; }
};

// One number read from the file, on the database's worker.
QCoro::Task<std::int64_t> countOf(db::AppDb& database, QString sql) {
  auto counting = database.run<std::int64_t>([sql](db::DbContext& c) {
    std::int64_t n = 0;
    c.forEachRow(sql, {}, [&n](const db::ResultRow& r) { n = r.intAt(0); });
    return n;
  });
  co_return co_await std::move(counting);
}

// A failed sync or pass is part of what is tested: it is noted and the rounds go on.
template <typename T>
QCoro::Task<> tolerate(QCoro::Task<T> task) {
  try {
    co_await std::move(task);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "round failed: %s\n", e.what());
  }
}

QCoro::Task<int> work(SyncService& sync, OutgoingDispatcher& dispatcher, db::AppDb& database, bool drain) {
  // As the program's start does, before any pass.
  auto releasing = dispatcher.releaseEarlierClaims();
  co_await std::move(releasing);
  for (int round = 0; round < kMaxRounds; ++round) {
    if (!drain) {
      auto numbering = countOf(database, QStringLiteral("SELECT COUNT(*) FROM OutgoingItem"));
      const std::int64_t n = co_await std::move(numbering);
      JobSiteUpdate::Builder update;
      update.jobSiteIdExternal(QStringLiteral("Q%1").arg(n));
      update.framingStatus(FramingStatus(1));
      update.hasFramingStatus(true);
      auto queueing = dispatcher.insertOutgoingItem(update.build(), QStringLiteral("Q%1").arg(n), EntityType::jobSite,
                                                    db::OutgoingType::jobSiteUpdate, {.shouldExecute = false});
      co_await std::move(queueing);
      std::printf("queued %lld\n", static_cast<long long>(n));
      std::fflush(stdout);
    }
    sync.resetLastSyncAttempt();
    auto syncing = tolerate(sync.trySync());
    co_await std::move(syncing);
    auto sending = tolerate(dispatcher.executeOutgoingItems());
    co_await std::move(sending);
    if (drain && round >= kDrainRounds) {
      auto counting = countOf(database, QStringLiteral("SELECT COUNT(*) FROM OutgoingItem WHERE status = 0"));
      if (co_await std::move(counting) == 0) co_return 0;
    }
  }
  co_return drain ? 1 : 0;
}

Detached runAndQuit(QCoro::Task<int> task) {
  int code = 1;
  try {
    code = co_await std::move(task);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "child failed: %s\n", e.what());
  }
  QCoreApplication::exit(code);
}

}  // namespace
}  // namespace veltrix

int main(int argc, char** argv) {
  using namespace veltrix;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: crash_child <folder> <service address> run|drain\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const bool drain = QByteArray(argv[3]) == "drain";
  qputenv("VELTRIX_API_URL", argv[2]);

  auto preparing = db::AppPaths::initAt(folder);
  (void)preparing;  // completes at once: it only makes folders
  SettingsStore::container(QStringLiteral("veltrix"), folder);
  locator().add<api::ApiSession>(std::make_shared<SignedIn>());
  auto api = api::getAppApi();
  locator().add<api::VeltrixApi>(api);
  const QString file = QDir(folder).filePath(QStringLiteral("veltrix-v011.db"));
  auto database = std::make_shared<db::AppDb>([file] { return file; });
  locator().add<db::AppDb>(database);
  locator().add<NavigationController>(std::make_shared<NavigationController>());
  auto attachments = std::make_shared<AttachmentService>();
  locator().add<AttachmentService>(attachments);
  Observable<bool> online{true};
  OutgoingDispatcher dispatcher(*database, online);
  SyncService sync;

  QTimer::singleShot(0, [&] { runAndQuit(work(sync, dispatcher, *database, drain)); });
  const int code = app.exec();
  locator().clear();
  return code;
}
