// The whole client over the sample stand-in: start-up with and without a
// stored session, signing in through the page, the desktop frame with its
// rail and search bar, a change of user, sign-out, 401 and the look switch.

#include "app/startup.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <optional>

#include <qcoro/qcorofuture.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "api/sync_api.h"
#include "api/veltrix_api.h"
#include "app/update_notice.h"
#include "app/veltrix_app.h"
#include "app_fixture.h"
#include "controllers/auth_service.h"
#include "controllers/local_state.h"
#include "controllers/lot_grid_query.h"
#include "controllers/navigation_controller.h"
#include "controllers/navigation_service.h"
#include "controllers/note_submitter.h"
#include "controllers/route_rules.h"
#include "controllers/session_storage.h"
#include "controllers/sync_service.h"
#include "core/async.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "database/app_db.h"
#include "database/app_paths.h"
#include "fake_service/fake_service.h"
#include "fake_service/sample_admin.h"
#include "fake_service/sample_data.h"
#include "fake_service/sample_store.h"
#include "helpers/storage_extensions.h"
#include "model/job_site_update.h"
#include "model/sync_response.h"
#include "model/sync_results.h"
#include "modules/common/community_common.h"
#include "modules/common/page_controls.h"
#include "modules/community/lot_create_dialog.h"
#include "modules/login/login_controller.h"
#include "modules/login/login_view.h"
#include "modules/lotgrid/lot_grid_controller.h"
#include "modules/lotgrid/lot_grid_table.h"
#include "modules/lotgrid/lot_grid_view.h"
#include "modules/notes/notes_controller.h"
#include "navigation/action_buttons.h"
#include "navigation/build_desktop.h"
#include "navigation/nav_rail.h"
#include "navigation/navigator_host.h"
#include "navigation/rail_status_line.h"
#include "navigation/search_bar.h"
#include "outgoing_dispatcher/outgoing_dispatcher.h"
#include "platform/connectivity.h"
#include "platform/crash_reporter.h"
#include "platform/desktop_shell.h"
#include "platform/token_store.h"
#include "platform/updater.h"
#include "support/accessibility_check.h"
#include "support/layout_check.h"
#include "support/shell_test_support.h"
#include "support/test_support.h"
#include "support/user_input.h"
#include "widgets/content_frame.h"
#include "widgets/notice_bar.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"

namespace veltrix {
namespace {

using test::FakeResponse;

// The rail of a global administrator and of an external user, in order.
const QStringList kAdminRail{"Dashboard",  "Divisions", "Markets", "Builders", "Communities", "Lots",
                             "Lot Import", "Tasks",     "Users",   "Teams",    "Crawlers"};
const QStringList kExternalRail{"Builders", "Communities", "Lots", "Lot Import"};

class StartupTest : public test::AppTest {
 protected:
  QStringList railLabels() const {
    QStringList labels;
    for (QToolButton* button : frame()->rail()->destinationButtons()) labels << button->text();
    return labels;
  }
  void signInThroughThePage(const QString& username, const QString& password) {
    auto* login = qobject_cast<LoginView*>(page());
    ASSERT_NE(login, nullptr);
    QTest::keyClicks(login->usernameField(), username);
    QTest::keyClicks(login->passwordField(), password);
    QTest::keyClick(login->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return currentPath() == QStringLiteral("/lots"); }));
  }
  void answerLoginAs(const User& user, const QString& token, const QByteArray& roles) {
    service.on("POST", QStringLiteral("/login"), test::loginAnswer(user, token).header("x-veltrix-roles", roles));
  }
};

TEST_F(StartupTest, WithoutAStoredSessionTheClientOpensTheSignInPage) {
  test::runTask(startApplication(platform()));
  // The test's screen is smaller than the usual start size: the window fits it.
  const auto* started = locator().find<VeltrixApp>();
  ASSERT_NE(started, nullptr);
  const QSize room = started->screen()->availableGeometry().size();
  const QSize outer = started->size();
  EXPECT_TRUE(room.expandedTo(outer) == room)
      << outer.width() << 'x' << outer.height() << " on " << room.width() << 'x' << room.height();
  keepWindow();
  EXPECT_EQ(currentPath(), QStringLiteral("/login"));
  EXPECT_NE(qobject_cast<LoginView*>(page()), nullptr);
  EXPECT_EQ(frame(), nullptr);
  EXPECT_TRUE(reporter->started);
  EXPECT_EQ(reporter->user, std::nullopt);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Veltrix"));
  // A back key on the first page leaves the window open on it.
  QTest::keyClick(window->navigator(), Qt::Key_Back);
  EXPECT_EQ(currentPath(), QStringLiteral("/login"));
  EXPECT_TRUE(QFile::exists(db::AppPaths::attachmentStaging()));
}

TEST_F(StartupTest, AStoredSessionOpensTheLotGridInTheDesktopFrame) {
  storeSession(sample::sampleUsers()[0].user, {UserRole::globalAdmin});
  start();
  EXPECT_EQ(currentPath(), QStringLiteral("/lots"));
  ASSERT_NE(frame(), nullptr);
  EXPECT_EQ(railLabels(), kAdminRail);
  EXPECT_NE(frame()->findChild<SearchBar*>(), nullptr);
  ASSERT_TRUE(reporter->user.has_value());
  EXPECT_EQ(reporter->user->id, QStringLiteral("demo"));
  EXPECT_EQ(reporter->user->email, QStringLiteral("demo@example.com"));
}

TEST_F(StartupTest, SignInSignOutAndAnotherUserWhoseRailAndDataDiffer) {
  start();
  const User demo = sample::sampleUsers()[0].user;
  answerLoginAs(demo, QStringLiteral("tok-demo"), "[1]");
  signInThroughThePage(QStringLiteral("demo"), QStringLiteral("demo"));
  EXPECT_EQ(railLabels(), kAdminRail);
  EXPECT_EQ(reporter->user->id, QStringLiteral("demo"));

  // Something of the first user in the local database.
  auto& db = locator().get<db::AppDb>();
  test::runTask(db.run<std::int64_t>([](db::DbContext& c) {
    return c.execute(
        QStringLiteral("INSERT INTO Market (market_id, market_name, is_user_assigned, created_at, "
                       "updated_at) VALUES (1, 'Austin', 1, '2024-01-01T00:00:00.000Z', "
                       "'2024-01-01T00:00:00.000Z')"));
  }));
  const auto markets = [&db] {
    return test::runTask(db.run<std::int64_t>([](db::DbContext& c) {
      std::int64_t n = 0;
      c.forEachRow(QStringLiteral("SELECT COUNT(*) FROM Market"), {}, [&n](const db::ResultRow& r) { n = r.intAt(0); });
      return n;
    }));
  };
  ASSERT_EQ(markets(), 1);

  // Sign out through the user menu.
  service.on("POST", QStringLiteral("/bye"), FakeResponse::json("{}"));
  QWidget* menu = frame()->findChild<ActionButtons*>()->openMenu();
  QTest::mouseClick(menu->findChild<QPushButton*>(QStringLiteral("signOutEntry")), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return currentPath() == QStringLiteral("/login"); }));
  EXPECT_EQ(reporter->user, std::nullopt);
  EXPECT_EQ(markets(), 1);  // the same user may come back to the same data

  const User partner = sample::sampleUsers()[2].user;
  answerLoginAs(partner, QStringLiteral("tok-partner"), "[]");
  signInThroughThePage(QStringLiteral("partner"), QStringLiteral("partner"));
  EXPECT_EQ(markets(), 0);  // another user: every local table emptied
  EXPECT_EQ(railLabels(), kExternalRail);
  EXPECT_EQ(reporter->user->id, QStringLiteral("partner"));
  // Administrative routes stay closed whatever the rail shows, and the user
  // is told.
  for (const char* hidden : {"/users", "/dashboard", "/order-tasks", "/teams"}) {
    const QString path = QString::fromUtf8(hidden);
    locator().get<NavigationService>().push(path);
    EXPECT_EQ(currentPath(), QStringLiteral("/lots")) << hidden;
    EXPECT_TRUE(window->noticeBar()->isVisible()) << hidden;
    EXPECT_EQ(window->noticeBar()->text(), refusedRouteMessage(path));
  }
}

TEST_F(StartupTest, A401AnswerEndsTheSessionAndReturnsToSignIn) {
  storeSession(sample::sampleUsers()[1].user, {UserRole::field});
  start();
  ASSERT_EQ(currentPath(), QStringLiteral("/lots"));
  service.on("GET", QStringLiteral("/sync/fetch"), FakeResponse::json(R"({"detail":"expired"})", 401));
  auto& auth = locator().get<AuthService>();
  auto api = locator().get<api::VeltrixApi>().getSyncApi();
  EXPECT_THROW(test::runTask(api.fetch()), std::exception);
  ASSERT_TRUE(test::waitUntil([&] { return currentPath() == QStringLiteral("/login"); }));
  EXPECT_FALSE(auth.hasToken());
  EXPECT_EQ(test::runTask(tokens->read()), std::nullopt);
}

TEST_F(StartupTest, AStoredSessionSyncsAtStartAndSendsQueuedLotChanges) {
  storeSampleSession();
  start();
  // Ten hand-written lots and eight generated communities of 36 lots each.
  ASSERT_TRUE(test::waitUntil([&] { return count(QStringLiteral("JobSite")) == 10 + 8 * 36; }));
  // Three hand-written communities, the eight generated ones and the one without lots.
  EXPECT_EQ(count(QStringLiteral("Community")), 12);
  ASSERT_TRUE(test::waitUntil([&] { return getStorageInstance().contains(SettingsKeys::kLastSyncServerTime); }));
  const auto lotAtRoof = [this] {
    return count(
        QStringLiteral("JobSite"),
        QStringLiteral("job_site_id_external = 'sample-lot-03' AND framing_status = %1").arg(int(FramingStatus::roof)));
  };
  ASSERT_EQ(lotAtRoof(), 0);

  JobSiteUpdate::Builder update;
  update.jobSiteIdExternal(QStringLiteral("sample-lot-03")).framingStatus(FramingStatus::roof).hasFramingStatus(true);
  auto& outbox = locator().get<OutgoingDispatcher>();
  test::runTask(outbox.insertOutgoingItem(update.build(), QStringLiteral("sample-lot-03"), EntityType::jobSite,
                                          db::OutgoingType::jobSiteUpdate));
  ASSERT_TRUE(
      test::waitUntil([&] { return count(QStringLiteral("OutgoingItem"), QStringLiteral("status = 1")) == 1; }));
  EXPECT_EQ(lotAtRoof(), 1);
  const auto sent = service.requestsTo(QStringLiteral("/jobsite/update"));
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].header("authorization"), QByteArray("Bearer stored-token"));
}

// Notes, at the window's first paint, whether a sync had started.
class FirstPaintProbe : public QObject {
 public:
  std::optional<bool> syncingAtFirstPaint;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !syncingAtFirstPaint && qobject_cast<VeltrixApp*>(watched)) {
      auto* sync = locator().find<SyncService>();
      syncingAtFirstPaint = sync && sync->isSyncing();
    }
    return false;
  }
};

// Syncing (like the outbox and the attachments' upkeep) waits for the
// window's first frame, so the first page is built and drawn without it,
// and starts once that frame is drawn.
TEST_F(StartupTest, BackgroundWorkStartsOnceTheWindowHasDrawnItsFirstFrame) {
  storeSampleSession();
  FirstPaintProbe probe;
  qApp->installEventFilter(&probe);
  start();
  QSignalSpy drawn(window, &VeltrixApp::firstFrameDrawn);
  ASSERT_TRUE(test::waitUntil([&] { return probe.syncingAtFirstPaint.has_value(); }));
  qApp->removeEventFilter(&probe);
  EXPECT_FALSE(*probe.syncingAtFirstPaint);
  EXPECT_TRUE(test::waitUntil([&] { return !service.requestsTo(QStringLiteral("/sync/fetch")).isEmpty(); }));
  EXPECT_EQ(drawn.count(), 1);
}

// A move from the rail starts a sync attempt, once the page it opens is up:
// the click's turn builds the page and nothing else, so the user's next key
// waits for the page alone.
TEST_F(StartupTest, AMoveFromTheRailSyncsOnceItsPageIsUp) {
  startSynced();
  auto& sync = locator().get<SyncService>();
  // Long after the last attempt, as a user meets the rail.
  sync.resetLastSyncAttempt();
  const qsizetype fetches = service.requestsTo(QStringLiteral("/sync/fetch")).size();
  QToolButton* dashboard = frame()->findChild<QToolButton*>(QStringLiteral("rail:/dashboard"));
  ASSERT_NE(dashboard, nullptr);
  QTest::mouseClick(dashboard, Qt::LeftButton);
  EXPECT_EQ(currentPath(), QStringLiteral("/dashboard"));
  EXPECT_FALSE(sync.isSyncing());
  EXPECT_TRUE(test::waitUntil([&] { return service.requestsTo(QStringLiteral("/sync/fetch")).size() == fetches + 1; }));
  EXPECT_TRUE(test::waitUntil([&] { return !sync.isSyncing(); }));
}

// A platform slow to answer, as the real one is: until started it answers
// as where no backend exists (online), then with what the test set.
class LateConnectivitySource final : public ConnectivitySource {
 public:
  explicit LateConnectivitySource(QList<ConnectionKind> kinds) : kinds_(std::move(kinds)) {}
  QList<ConnectionKind> currentKinds() const override {
    return started_ ? kinds_ : QList<ConnectionKind>{ConnectionKind::ethernet};
  }
  void start() override { started_ = true; }

 private:
  QList<ConnectionKind> kinds_;
  bool started_ = false;
};

// The platform is asked once the window has drawn its first frame; a
// network down at start is then known at once, before syncing starts, and an
// online-only footer shows the offline notice.
TEST_F(StartupTest, ANetworkDownAtStartIsKnownBeforeSyncingStarts) {
  storeSampleSession();
  PlatformServices late = platform();
  late.connectivity = std::make_shared<LateConnectivitySource>(QList<ConnectionKind>{});
  test::runTask(startApplication(late));
  keepWindow();
  std::optional<bool> syncingWhenOffline;
  locator().get<LocalState>().isOnline.watch(window, [&](const bool& online) {
    if (!online) syncingWhenOffline = locator().get<SyncService>().isSyncing();
  });
  QSignalSpy drawn(window, &VeltrixApp::firstFrameDrawn);
  ASSERT_TRUE(test::waitUntil([&] { return syncingWhenOffline.has_value(); }));
  EXPECT_EQ(drawn.count(), 1);
  EXPECT_FALSE(*syncingWhenOffline);
  EXPECT_TRUE(test::waitUntil([&] { return !service.requestsTo(QStringLiteral("/sync/fetch")).isEmpty(); }));
  ContentFooter footer(QString(), new QPushButton(QStringLiteral("Save")), true);
  EXPECT_TRUE(footer.showsOfflineNotice());
}

// A keyring that answers only when the test lets it.
class HeldTokenStore final : public TokenStore {
 public:
  explicit HeldTokenStore(std::optional<QString> token) : token_(std::move(token)) {}
  QCoro::Task<std::optional<QString>> read() override {
    if (!answered_) {
      auto answering = qCoro(gate_.future()).waitForFinished();
      co_await std::move(answering);
    }
    std::optional<QString> token = token_;
    co_return token;
  }
  QCoro::Task<> write(QString token) override {
    token_ = std::move(token);
    co_return;
  }
  QCoro::Task<> remove() override {
    token_.reset();
    co_return;
  }
  void answer() {
    answered_ = true;
    gate_.finish();
  }

 private:
  std::optional<QString> token_;
  bool answered_ = false;
  // Finished is the signal to answer.
  QPromise<void> gate_;
};

QCoro::Task<> startAndNote(PlatformServices platform, bool* started) {
  auto starting = startApplication(std::move(platform));
  co_await std::move(starting);
  *started = true;
}

// The page the route stack has built, shown or not.
QWidget* builtPage() {
  auto* navigation = locator().find<NavigationService>();
  return navigation && !navigation->pages().isEmpty() ? navigation->pages().front() : nullptr;
}

bool anyWindowVisible() {
  const QWidgetList windows = QApplication::topLevelWidgets();
  return std::any_of(windows.begin(), windows.end(), [](const QWidget* w) { return w->isVisible(); });
}

// Start-up held at the keyring's answer, with the first page the stored
// user's settings let it make meanwhile.
class HeldKeyringTest : public StartupTest {
 protected:
  // Starts with a keyring that holds `token` and waits for the page made
  // ahead (the settings name a user) or for the rest of the steps (not).
  void startHeld(std::optional<QString> token, bool userStored) {
    if (userStored) storeSession(sample::sampleUsers()[0].user, {UserRole::globalAdmin});
    keyring = std::make_shared<HeldTokenStore>(std::move(token));
    PlatformServices services = platform();
    services.tokens = keyring;
    spawn(startAndNote(services, &started));
    ASSERT_TRUE(test::waitUntil([&] {
      return locator().find<db::AppDb>() && locator().find<OutgoingDispatcher>() && !qApp->styleSheet().isEmpty() &&
             (!userStored || builtPage());
    }));
    ahead = builtPage();
  }
  // Held at the keyring's answer: nothing of the page is shown (the window
  // made for the page ahead stays hidden), nothing sent.
  void expectHeld() {
    const auto* window = locator().find<VeltrixApp>();
    EXPECT_TRUE(!window || !window->isVisible());
    EXPECT_FALSE(anyWindowVisible());
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_FALSE(started);
  }
  std::shared_ptr<HeldTokenStore> keyring;
  QPointer<QWidget> ahead;
  bool started = false;
};

// The keyring is read while the database opens, the look is prepared and
// the stored user's first page is made; only showing it waits for the
// answer, which still chooses it.
TEST_F(HeldKeyringTest, TheRestOfTheStartGoesOnWhileTheKeyringAnswers) {
  startHeld(QStringLiteral("stored-token"), true);
  ASSERT_NE(ahead, nullptr);
  // Built in the window, hidden till the answer: never moved there after.
  auto* window = locator().find<VeltrixApp>();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ahead->window(), static_cast<QWidget*>(window));
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(currentPath(), QStringLiteral("/lots"));
  EXPECT_NE(ahead->findChild<LotGridView*>(), nullptr);
  expectHeld();
  // Still held a while later: nothing but the answer moves it on.
  test::passAQuietSpell();
  expectHeld();
  keyring->answer();
  ASSERT_TRUE(test::waitUntil([&] { return started; }));
  keepWindow();
  EXPECT_EQ(currentPath(), QStringLiteral("/lots"));
  ASSERT_NE(frame(), nullptr);
  EXPECT_EQ(page(), ahead.data());  // shown as it was made, not built again
  EXPECT_EQ(railLabels(), kAdminRail);
  // The icons drawn while the keyring answered are the frame's, in its look.
  const QIcon back = frame()->backButton()->icon();
  EXPECT_NE(back.pixmap(26, QIcon::Normal).toImage(), back.pixmap(26, QIcon::Disabled).toImage());
  for (QToolButton* button : frame()->rail()->destinationButtons()) EXPECT_FALSE(button->icon().isNull());
  // The keyboard starts in the frame's search field, as on a page built once the session is in.
  ASSERT_TRUE(test::showActive(window));
  auto* search = frame()->findChild<QLineEdit*>(QStringLiteral("searchField"));
  ASSERT_NE(search, nullptr);
  EXPECT_TRUE(test::waitForFocus(search)) << test::describeFocus();
}

// Settings that name a user whose token the keyring no longer has: the page
// made for that user goes, and the client is where it is without a stored
// user, the lot grid's query included (the next user's grid shows theirs).
TEST_F(HeldKeyringTest, AStoredUserWithoutATokenLandsOnSignInAndNoLotPageRemains) {
  startHeld(std::nullopt, true);
  ASSERT_NE(ahead, nullptr);
  expectHeld();
  keyring->answer();
  ASSERT_TRUE(test::waitUntil([&] { return started; }));
  keepWindow();
  EXPECT_EQ(currentPath(), QStringLiteral("/login"));
  EXPECT_NE(qobject_cast<LoginView*>(page()), nullptr);
  EXPECT_TRUE(test::waitUntil([&] { return ahead.isNull(); }));
  EXPECT_EQ(locator().find<LotGridController>(), nullptr);
  const QWidgetList widgets = QApplication::allWidgets();
  EXPECT_TRUE(std::none_of(widgets.begin(), widgets.end(), [](QWidget* w) { return qobject_cast<LotGridView*>(w); }));
  EXPECT_TRUE(std::holds_alternative<NullLotGridQuery>(locator().get<LocalState>().lotGridQuery.get()));
  ASSERT_TRUE(test::showActive(window));
  EXPECT_TRUE(test::waitForFocus(qobject_cast<LoginView*>(page())->usernameField())) << test::describeFocus();

  const User partner = sample::sampleUsers()[2].user;
  answerLoginAs(partner, QStringLiteral("tok-partner"), "[]");
  signInThroughThePage(QStringLiteral("partner"), QStringLiteral("partner"));
  EXPECT_EQ(locator().get<LocalState>().lotGridQuery.get(), LotGridQuery(UserLotGridQuery{partner.userId()}));
}

// Without a user in the settings nothing is made ahead: the keyring's
// answer alone chooses the first page.
TEST_F(HeldKeyringTest, WithoutAStoredUserNoPageIsMadeBeforeTheAnswer) {
  startHeld(std::nullopt, false);
  test::passAQuietSpell();
  EXPECT_EQ(locator().find<NavigationService>(), nullptr);
  expectHeld();
  keyring->answer();
  ASSERT_TRUE(test::waitUntil([&] { return started; }));
  keepWindow();
  EXPECT_EQ(currentPath(), QStringLiteral("/login"));
}

// Shut-down while the first page waits for the keyring: the page goes with
// the route stack, and a late answer moves nothing on.
TEST_F(HeldKeyringTest, ShutDownWhileThePageMadeAheadWaitsLeavesNothingBehind) {
  startHeld(QStringLiteral("stored-token"), true);
  ASSERT_NE(ahead, nullptr);
  shutDownApplication();
  EXPECT_EQ(locator().find<NavigationService>(), nullptr);
  EXPECT_EQ(locator().find<LotGridController>(), nullptr);
  EXPECT_TRUE(test::waitUntil([&] { return ahead.isNull(); }));
  keyring->answer();
  EXPECT_TRUE(test::waitUntil([&] { return started; }));
  test::passAQuietSpell();
  EXPECT_EQ(locator().find<VeltrixApp>(), nullptr);
  EXPECT_EQ(locator().find<NavigationService>(), nullptr);
  EXPECT_FALSE(anyWindowVisible());
}

// What the pages show of the work made offline: the new lot and the edit of
// a stored lot (queued or stored) in the lot grid's rows, the note with its
// two photos in the notes of the new lot.
struct OfflineWork {
  QString lotId;
  QString noteId;
  QString editedLotId;
};

::testing::AssertionResult shownOnThePages(const OfflineWork& work) {
  auto* grid = locator().get<NavigationService>().currentPath() == QStringLiteral("/lots")
                   ? locator().get<VeltrixApp>().navigator()->currentPage()->findChild<LotGridView*>()
                   : nullptr;
  if (!grid) return ::testing::AssertionFailure() << "no lot grid";
  bool lot = false;
  bool edit = false;
  for (const auto& row : *grid->model().groups().rows) {
    lot = lot || (row.jobSiteIdExternal == work.lotId && row.noteCount == 1);
    const auto framing = row.pendingUpdate && row.pendingUpdate->hasFramingStatus()
                             ? row.pendingUpdate->framingStatus()
                             : std::optional<FramingStatus>(row.framingStatus);
    edit = edit || (row.jobSiteIdExternal == work.editedLotId && framing == FramingStatus::roof);
  }
  if (!lot) return ::testing::AssertionFailure() << "the new lot is not in the grid";
  if (!edit) return ::testing::AssertionFailure() << "the edit is not in the grid";
  NotesController notes(NotesController::Services::fromLocator());
  std::optional<std::vector<NoteDetails>> shown;
  auto watch = notes.streamNotesForCategory(NoteCategory::lot, work.lotId,
                                            [&shown](std::vector<NoteDetails> rows) { shown = std::move(rows); });
  if (!test::waitUntil([&] { return shown.has_value(); })) return ::testing::AssertionFailure() << "no notes read";
  if (shown->size() != 1 || shown->front().note.jobSiteNoteIdExternal != work.noteId ||
      shown->front().photos.size() != 2)
    return ::testing::AssertionFailure() << shown->size() << " notes shown";
  return ::testing::AssertionSuccess();
}

TEST_F(StartupTest, WorkMadeOfflineOutlivesTheSessionAndTheFullSyncAndReachesTheServiceOnceInOrder) {
  storeSampleSession();
  start();
  auto& sync = locator().get<SyncService>();
  const auto synced = [&] {
    return !sync.isSyncing() && getStorageInstance().contains(SettingsKeys::kLastSyncServerTime);
  };
  constexpr std::int64_t kSampleLots = 10 + 8 * 36;
  ASSERT_TRUE(test::waitUntil([&] { return synced() && count(QStringLiteral("JobSite")) == kSampleLots; }));

  // The service goes away; meanwhile an edit of a stored lot, a lot, and a
  // note on it with two photos are made.
  connectivity->setKinds({});
  ASSERT_TRUE(test::waitUntil([] { return !locator().get<LocalState>().isOnline.get(); }));
  OfflineWork work{{}, QStringLiteral("offline-note"), QStringLiteral("sample-lot-03")};
  JobSiteUpdate::Builder edit;
  edit.jobSiteIdExternal(work.editedLotId).framingStatus(FramingStatus::roof).hasFramingStatus(true);
  test::runTask(locator().get<OutgoingDispatcher>().insertOutgoingItem(
      edit.build(), work.editedLotId, EntityType::jobSite, db::OutgoingType::jobSiteUpdate));
  const auto ids =
      test::runTask(locator().get<db::AppDb>().run<std::pair<std::int64_t, std::int64_t>>([](db::DbContext& c) {
        std::pair<std::int64_t, std::int64_t> found;
        c.forEachRow(QStringLiteral("SELECT community_id, account_id FROM JobSite WHERE job_site_id_external = "
                                    "'sample-lot-03'"),
                     {}, [&found](const db::ResultRow& r) {
                       found = {r.intAt(0), r.intAt(1)};
                     });
        return found;
      }));
  LotCreateDialogController lot(IdName{ids.first, QStringLiteral("community")},
                                IdName{ids.second, QStringLiteral("builder")}, IdentifierMethod::manual, false,
                                std::nullopt,
                                LotCreateServices{locator().get<db::AppDb>(), locator().get<OutgoingDispatcher>()});
  lot.onIdentifierManualChanged(QStringLiteral("Offline 1"));
  ASSERT_TRUE(test::runTask(lot.saveLot()));
  work.lotId = lot.createdLotId;
  NoteSubmitter note{work.lotId, NoteCategory::lot, work.noteId, QStringLiteral("Footings poured"), {}};
  for (const char* photo : {"photo-a", "photo-b"}) {
    const QString path =
        attachmentUploadPath(work.lotId, work.noteId, QString::fromLatin1(photo), QStringLiteral("jpg"));
    const QString file = db::AppPaths::storage() + QStringLiteral("/attach/") + path;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("jpeg bytes");
    note.uploads.push_back({QString::fromLatin1(photo), path});
  }
  test::runTask(note.submitCreate(NoteServices::fromLocator()));
  ASSERT_TRUE(test::waitUntil([&] { return static_cast<bool>(shownOnThePages(work)); }));

  // The session ends (a refused sync), and the same user signs in again: a full sync.
  service.once("GET", QStringLiteral("/sync/fetch"), FakeResponse::json(R"({"detail":"expired"})", 401));
  sync.resetLastSyncAttempt();
  try {
    test::runTask(sync.trySync());
  } catch (const std::exception&) {}
  ASSERT_TRUE(test::waitUntil([&] { return currentPath() == QStringLiteral("/login"); }));
  EXPECT_FALSE(getStorageInstance().contains(SettingsKeys::kLastSyncServerTime));
  signInThroughThePage(QStringLiteral("demo"), QStringLiteral("demo"));
  ASSERT_TRUE(test::waitUntil(synced));
  EXPECT_EQ(count(QStringLiteral("JobSite")), kSampleLots + 1);
  EXPECT_TRUE(test::waitUntil([&] { return static_cast<bool>(shownOnThePages(work)); }))
      << shownOnThePages(work).message();

  // The service comes back: each item goes out once, the lot before its
  // note and the note before its photos.
  const QStringList outboxRoutes{"/jobsite/new", "/jobsite/note/new", "/jobsite/note/attachment/upload",
                                 "/jobsite/update"};
  const auto sent = [&] {
    QStringList routes;
    for (const auto& r : service.requests())
      if (outboxRoutes.contains(r.route)) routes << r.route;
    return routes;
  };
  EXPECT_THAT(sent(), ::testing::IsEmpty());
  connectivity->setKinds({ConnectionKind::wifi});
  ASSERT_TRUE(test::waitUntil([&] { return count(QStringLiteral("OutgoingItem"), QStringLiteral("status = 1")) == 5; }))
      << sent().join(u',').toStdString();
  const QStringList routes = sent();
  EXPECT_EQ(routes.count(QStringLiteral("/jobsite/new")), 1);
  EXPECT_EQ(routes.count(QStringLiteral("/jobsite/note/new")), 1);
  EXPECT_EQ(routes.count(QStringLiteral("/jobsite/note/attachment/upload")), 2);
  EXPECT_EQ(routes.count(QStringLiteral("/jobsite/update")), 1);
  EXPECT_LT(routes.indexOf(QStringLiteral("/jobsite/new")), routes.indexOf(QStringLiteral("/jobsite/note/new")));
  EXPECT_LT(routes.indexOf(QStringLiteral("/jobsite/note/new")),
            routes.indexOf(QStringLiteral("/jobsite/note/attachment/upload")));
  EXPECT_EQ(count(QStringLiteral("JobSiteNote"), QStringLiteral("job_site_note_id_external = 'offline-note'")), 1);

  // The service keeps each of them as sent, and the pages still show them.
  auto& kept = sample::SampleStore::world();
  EXPECT_TRUE(kept.find("job_sites", work.lotId.toStdString()).has_value());
  const auto keptNote = kept.find("job_site_notes", work.noteId.toStdString());
  ASSERT_TRUE(keptNote.has_value());
  EXPECT_EQ(keptNote->value("job_site_id_external", std::string()), work.lotId.toStdString());
  EXPECT_EQ(keptNote->value("content", std::string()), "Footings poured");
  for (const char* photo : {"photo-a", "photo-b"})
    EXPECT_TRUE(kept.find("job_site_note_attachments", photo).has_value()) << photo;
  EXPECT_EQ(kept.find("job_sites", work.editedLotId.toStdString())->value("framing_status", -1),
            int(FramingStatus::roof));
  EXPECT_TRUE(test::waitUntil([&] { return static_cast<bool>(shownOnThePages(work)); }))
      << shownOnThePages(work).message();
}

TEST_F(StartupTest, TheLookSwitchRebuildsThePageInTheOtherLook) {
  storeSession(sample::sampleUsers()[0].user, {UserRole::globalAdmin});
  start();
  EXPECT_FALSE(GlobalTheme::lightSlotsSelected());
  QWidget* before = page();
  QWidget* menu = frame()->findChild<ActionButtons*>()->openMenu();
  auto* lightSwitch = menu->findChild<QCheckBox*>(QStringLiteral("lightModeSwitch"));
  ASSERT_NE(lightSwitch, nullptr);
  EXPECT_FALSE(lightSwitch->isChecked());
  lightSwitch->setChecked(true);
  ASSERT_TRUE(test::waitUntil([&] { return locator().get<LocalState>().isLightMode.get(); }));
  EXPECT_TRUE(GlobalTheme::lightSlotsSelected());
  EXPECT_EQ(getStorageInstance().readInt(SettingsKeys::kThemeMode), 1);
  EXPECT_NE(page(), before);
  EXPECT_EQ(currentPath(), QStringLiteral("/lots"));
  EXPECT_EQ(locator().get<NavigationService>().historyLength(), 1);
  locator().get<LocalState>().toggleLightMode(false);
  EXPECT_FALSE(GlobalTheme::lightSlotsSelected());
}

// The look switched from the user menu by keys rebuilds the page under
// the keyboard: the keys come back to the menu's button, where they were
// as the menu closed, not to the page's first control; Esc leaves them there.
TEST_F(StartupTest, TheLookSwitchedByKeysLeavesTheKeysOnTheUserMenuButton) {
  storeSession(sample::sampleUsers()[0].user, {UserRole::globalAdmin});
  start();
  ASSERT_TRUE(test::showActive(window));
  QWidget* before = page();
  auto* userButton = frame()->findChild<ActionButtons*>();
  ASSERT_NE(userButton, nullptr);
  // From where the page starts the keys, Tab to the menu's button.
  ASSERT_TRUE(test::waitUntil([] { return QApplication::focusWidget() != nullptr; }));
  ASSERT_TRUE(test::tabUntil([] { return test::focusNamed(QStringLiteral("User menu")); })) << test::describeFocus();
  test::pressKey(Qt::Key_Space);
  ASSERT_TRUE(test::waitUntil([] { return test::focusNamed(QStringLiteral("Light Mode")); })) << test::describeFocus();
  test::pressKey(Qt::Key_Space);
  // The page built in the other look has the keys somewhere, and keeps them there.
  ASSERT_TRUE(test::waitUntil([&] {
    QWidget* focus = QApplication::focusWidget();
    return locator().get<LocalState>().isLightMode.get() && page() != before && focus && page()->isAncestorOf(focus);
  })) << test::describeFocus();
  test::passAQuietSpell();
  EXPECT_TRUE(test::focusNamed(QStringLiteral("User menu"))) << test::describeFocus();
  test::pressKey(Qt::Key_Escape);
  test::passAQuietSpell();
  EXPECT_TRUE(test::focusNamed(QStringLiteral("User menu"))) << test::describeFocus();
  locator().get<LocalState>().toggleLightMode(false);
}

TEST_F(StartupTest, TheSampleServiceSignsInItsDemoUserAndServesADecodableSync) {
  sample::serveSample(service);
  start();
  signInThroughThePage(QStringLiteral("demo"), QStringLiteral("demo"));
  EXPECT_EQ(railLabels(), kAdminRail);  // the demo user is a global administrator
  auto& auth = locator().get<AuthService>();
  EXPECT_EQ(auth.user.get()->username(), QStringLiteral("demo"));
  EXPECT_TRUE(auth.isGlobalAdmin());

  const auto sync = test::runTask(locator().get<api::VeltrixApi>().getSyncApi().fetch());
  ASSERT_TRUE(sync.data.has_value());
  ASSERT_TRUE(sync.data->results().has_value());
  ASSERT_EQ(sync.data->results()->size(), 1u);
  const SyncResults initial = (*sync.data->results())[0];
  EXPECT_EQ(initial.syncType(), QStringLiteral("initial"));
  EXPECT_EQ(initial.jobSites().size(), 10u + 8 * 36);
  EXPECT_EQ(initial.communities().size(), 12u);
  // The sign-in users and the users the administrative pages manage.
  EXPECT_EQ(initial.users().size(), sample::sampleUsers().size() + sample::sampleAdminRecords().users.size());

  // A wrong password gets the page's one sentence.
  service.clearRecords();
  test::runTask(auth.logout());
  ASSERT_TRUE(test::waitUntil([&] { return currentPath() == QStringLiteral("/login"); }));
  auto* login = qobject_cast<LoginView*>(page());
  QTest::keyClicks(login->usernameField(), QStringLiteral("demo"));
  QTest::keyClicks(login->passwordField(), QStringLiteral("wrong"));
  QTest::keyClick(login->passwordField(), Qt::Key_Return);
  ASSERT_TRUE(test::waitUntil([&] { return !login->errorLabel()->text().isEmpty(); }));
  EXPECT_EQ(login->errorLabel()->text(), QStringLiteral("Login error, please try again later."));
}

// Signed in from the keyboard alone, the user finds the keyboard on the lot
// grid's page, in the app bar's search, not nowhere.
TEST_F(StartupTest, SigningInByKeysLeavesTheKeyboardOnTheFirstPage) {
  sample::serveSample(service);
  start();
  ASSERT_TRUE(test::showActive(window));
  auto* login = qobject_cast<LoginView*>(page());
  ASSERT_NE(login, nullptr);
  ASSERT_TRUE(test::waitForFocus(login->usernameField())) << test::describeFocus();
  test::typeText(QStringLiteral("demo"));
  test::pressKey(Qt::Key_Tab);
  test::typeText(QStringLiteral("demo"));
  test::pressKey(Qt::Key_Return);
  ASSERT_TRUE(test::waitUntil([&] { return currentPath() == QStringLiteral("/lots") && frame(); }));
  auto* search = frame()->findChild<QLineEdit*>(QStringLiteral("searchField"));
  ASSERT_NE(search, nullptr);
  EXPECT_TRUE(test::waitForFocus(search)) << test::describeFocus();
  // And it stays there once the lots are in.
  ASSERT_TRUE(test::waitUntil([&] { return !locator().get<SyncService>().isSyncing(); }));
  test::passAQuietSpell();
  EXPECT_EQ(QApplication::focusWidget(), search) << test::describeFocus();
}

// On the first page Tab goes along the app bar, then the lot page's header
// from left to right, then into the grid: the header's filter is built
// after the grid.
TEST_F(StartupTest, TabFollowsTheLotPageFromTheHeaderToTheGrid) {
  storeSampleSession();
  start();
  ASSERT_TRUE(test::showActive(window));
  ASSERT_TRUE(test::waitUntil([&] {
    auto* grid = page() ? page()->findChild<LotGridView*>() : nullptr;
    return grid && grid->table()->isVisible();
  }));
  auto* search = frame()->findChild<QLineEdit*>(QStringLiteral("searchField"));
  ASSERT_NE(search, nullptr);
  ASSERT_TRUE(test::waitForFocus(search)) << test::describeFocus();
  QStringList reached;
  for (int step = 0; step < 4; ++step) {
    test::pressKey(Qt::Key_Tab);
    reached << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(reached, (QStringList{"userButton", "lotUserFilter", "hideCompletedChip", "lotGridTable"}));
}

TEST(Configuration, NamesTheApplicationAndUsesEnglishOfTheUnitedStates) {
  const QString name = QCoreApplication::applicationName();
  const QString organisation = QCoreApplication::organizationName();
  const QLocale locale;
  configureApplication();
  EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Veltrix"));
  EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Orvell"));
  EXPECT_EQ(QLocale().name(), QStringLiteral("en_US"));
  EXPECT_EQ(QLocale().toString(QDate(2025, 3, 7), QStringLiteral("ddd MMM")), QStringLiteral("Fri Mar"));
  QCoreApplication::setApplicationName(name);
  QCoreApplication::setOrganizationName(organisation);
  QLocale::setDefault(locale);
}

// Enter presses the focused button of a page, as Space does.
TEST_F(StartupTest, EnterPressesThePagesFocusedButton) {
  storeSession(sample::sampleUsers()[0].user, {UserRole::globalAdmin});
  start();
  ASSERT_TRUE(test::showActive(window));
  QPushButton* chip = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    chip = page() ? page()->findChild<QPushButton*>(QStringLiteral("hideCompletedChip")) : nullptr;
    return chip && chip->isVisible();
  }));
  const bool before = chip->isChecked();
  chip->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(test::waitForFocus(chip));
  test::pressKey(Qt::Key_Return);
  EXPECT_NE(chip->isChecked(), before);
}

// The sample world as a signed-in user first sees it: the lot grid lists
// the demo user's communities with their lots, overdue ones marked. With
// VELTRIX_SCREENSHOT_DIR set, the window is also saved in both looks.
TEST_F(StartupTest, TheSampleWorldFillsTheLotGrid) {
  storeSampleSession();
  start();
  window->resize(1400, 900);
  window->show();
  LotGridView* grid = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    grid = page() ? page()->findChild<LotGridView*>() : nullptr;
    return grid && !locator().get<SyncService>().isSyncing() && grid->model().groups().groups.size() >= 12;
  }));
  const auto& groups = grid->model().groups();
  int overdue = 0;
  for (const auto& row : *groups.rows) overdue += row.isOverdue ? 1 : 0;
  EXPECT_GT(overdue, 0);
  EXPECT_GT(groups.rows->size(), 250u);
  const QString folder = qEnvironmentVariable("VELTRIX_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  grid->table()->scrollToOffset(groups.groupOffsets.at(3) + 60);
  ASSERT_TRUE(test::settleLayouts());
  window->grab().save(folder + QStringLiteral("/lot-grid-dark.png"));
  locator().get<LocalState>().toggleLightMode(true);
  ASSERT_TRUE(test::waitUntil([&] {
    grid = page() ? page()->findChild<LotGridView*>() : nullptr;
    return grid && !grid->model().groups().groups.empty();
  }));
  ASSERT_TRUE(test::settleLayouts());
  window->grab().save(folder + QStringLiteral("/lot-grid-light.png"));
  locator().get<LocalState>().toggleLightMode(false);
}

TEST_F(StartupTest, TheFirstPageIsBuiltInTheStoredLook) {
  storeSession(sample::sampleUsers()[0].user, {UserRole::globalAdmin});
  {
    SettingsStore store(QStringLiteral("veltrix"), tempPath());
    store.writeInt(SettingsKeys::kThemeMode, 1);
    store.flush();
  }
  start();
  ASSERT_NE(frame(), nullptr);
  // The frame takes its rail colour from the theme while it is built.
  auto* body = frame()->findChild<QWidget*>(QStringLiteral("frameBody"));
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->palette().color(QPalette::Window), ThemeClass::lightTheme().navigationRailBackgroundColor);
  auto* search = frame()->findChild<QLineEdit*>(QStringLiteral("searchField"));
  ASSERT_NE(search, nullptr);
  ASSERT_FALSE(search->actions().isEmpty());
  EXPECT_FALSE(search->actions().front()->icon().isNull());
  EXPECT_FALSE(qApp->styleSheet().isEmpty());
}

// The update the notice tests announce.
UpdateEvent availableUpdate() {
  UpdateEvent event;
  event.kind = UpdateEvent::Kind::updateAvailable;
  event.version = QStringLiteral("9.1.0");
  event.notes = QStringLiteral("Faster sync.");
  event.link = QUrl(QStringLiteral("https://updates.example/veltrix/9.1.0"));
  return event;
}

TEST_F(StartupTest, AnAvailableUpdateOpensTheNoticeWindow) {
  start();
  const UpdateEvent event = availableUpdate();
  Q_EMIT updater->updateEvent(event);
  auto* notice = window->findChild<UpdateNotice*>();
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_TRUE(notice->headline()->text().contains(QStringLiteral("9.1.0")));
  EXPECT_EQ(notice->notes()->toPlainText(), QStringLiteral("Faster sync."));
  QTest::mouseClick(notice->linkButton(), Qt::LeftButton);
  auto* shell = static_cast<RecordingDesktopShell*>(locator().find<DesktopShell>());
  ASSERT_FALSE(shell->browsed.isEmpty());
  EXPECT_EQ(shell->browsed.last(), event.link);
  EXPECT_THAT(test::controlsWithoutAccessibleName(notice), ::testing::IsEmpty());
  // Other events open nothing.
  notice->close();
  Q_EMIT updater->updateEvent(UpdateEvent{UpdateEvent::Kind::updateNotAvailable, {}, {}});
  EXPECT_TRUE(test::waitUntil([&] { return window->findChild<UpdateNotice*>() == nullptr; }));
}

// The notice from the keyboard alone: it opens with the keyboard in it,
// Tab goes round its release notes, link and Close, and Return (Close is
// its default) or Escape closes it.
TEST_F(StartupTest, TheUpdateNoticeWorksFromTheKeyboardAlone) {
  start();
  const UpdateEvent event = availableUpdate();
  for (const int closingKey : {Qt::Key_Return, Qt::Key_Escape}) {
    SCOPED_TRACE(closingKey);
    Q_EMIT updater->updateEvent(event);
    UpdateNotice* notice = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (notice = window->findChild<UpdateNotice*>()) != nullptr; }));
    const QPointer<UpdateNotice> open(notice);
    ASSERT_TRUE(test::showActive(notice));
    ASSERT_TRUE(test::waitForFocus(notice->notes())) << test::describeFocus();
    auto* close = notice->findChild<QPushButton*>(QStringLiteral("updateClose"));
    for (QWidget* expected : {static_cast<QWidget*>(notice->linkButton()), static_cast<QWidget*>(close),
                              static_cast<QWidget*>(notice->notes())}) {
      test::pressKey(Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), expected) << test::describeFocus();
    }
    test::pressKey(closingKey);
    EXPECT_TRUE(test::waitUntil([&] { return open.isNull() || !open->isVisible(); })) << test::describeFocus();
    EXPECT_TRUE(test::waitUntil([&] { return open.isNull(); }));
  }
}

// Opens every path of the route table as a global administrator, with an
// argument where the page takes one.
QVariant sampleArgument(const QString& path) {
  if (path == QStringLiteral("/lots/detail")) return QStringLiteral("sample-lot-01");
  if (path.endsWith(QStringLiteral("/detail")) || path == QStringLiteral("/job-site-trigger")) return 1;
  return {};
}

TEST_F(StartupTest, EveryPageIsBuiltAndNamesEveryControl) {
  storeSession(sample::sampleUsers()[0].user, {UserRole::globalAdmin});
  start();
  auto& navigation = locator().get<NavigationService>();
  QStringList placeholders;
  for (const RouteRule& rule : routeRules()) {
    const QString path = QString::fromUtf8(rule.path);
    if (!rule.framed) continue;
    navigation.go(QStringLiteral("/lots"));
    navigation.push(path, sampleArgument(path));
    ASSERT_EQ(currentPath(), path);
    if (page()->findChild<QWidget*>(QStringLiteral("placeholderBody"))) placeholders << path;
    EXPECT_THAT(test::controlsWithoutAccessibleName(page()), ::testing::IsEmpty()) << path.toStdString();
  }
  // A route without a page opens an empty frame: its area's ...RoutePages()
  // does not register the page for that path (docs/page_shape.md, "Route").
  EXPECT_THAT(placeholders, ::testing::IsEmpty()) << "these paths open an empty frame";
  // The pages outside the frame.
  navigation.go(QStringLiteral("/login"));
  for (const char* path : {"/login", "/register", "/password-reset"}) {
    navigation.go(QString::fromUtf8(path));
    EXPECT_THAT(test::controlsWithoutAccessibleName(page()), ::testing::IsEmpty()) << path;
  }
}

// Not a check: writes the shell's screenshots for a person to look at, when
// VELTRIX_SCREENSHOT_DIR names a folder (run under Xvfb with the xcb platform,
// so popups are on the grabbed screen).
TEST_F(StartupTest, WritesScreenshotsWhenAskedTo) {
  const QString folder = qEnvironmentVariable("VELTRIX_SCREENSHOT_DIR");
  if (folder.isEmpty()) GTEST_SKIP() << "set VELTRIX_SCREENSHOT_DIR to write screenshots";
  const auto save = [&](const QString& name) {
    ASSERT_TRUE(test::settleLayouts());
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap shot = screen->grabWindow(0);
    ASSERT_TRUE(shot.save(folder + QStringLiteral("/") + name + QStringLiteral(".png")));
  };
  sample::serveSample(service);
  start();
  window->move(0, 0);
  window->resize(1280, 800);
  save(QStringLiteral("signin-dark"));
  signInThroughThePage(QStringLiteral("demo"), QStringLiteral("demo"));
  auto* sync = locator().find<SyncService>();
  ASSERT_TRUE(test::waitUntil([sync] { return !sync->isSyncing(); }));
  for (const bool light : {false, true}) {
    const QString look = light ? QStringLiteral("light") : QStringLiteral("dark");
    if (light) {
      locator().get<LocalState>().toggleLightMode(true);
      ASSERT_TRUE(test::waitUntil([&] { return frame() != nullptr; }));
    }
    save(QStringLiteral("frame-") + look);
    QWidget* menu = frame()->findChild<ActionButtons*>()->openMenu();
    save(QStringLiteral("user-menu-") + look);
    menu->close();
    auto* field = frame()->findChild<QLineEdit*>(QStringLiteral("searchField"));
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("oak"));
    auto* bar = frame()->findChild<SearchTypeAhead*>();
    ASSERT_TRUE(test::waitUntil([&] { return bar->box() && bar->box()->isVisible(); }));
    save(QStringLiteral("search-") + look);
    field->clear();
    auto& navigation = locator().get<NavigationService>();
    navigation.push(QStringLiteral("/settings"));
    save(QStringLiteral("settings-") + look);
    navigation.back();
  }
  test::runTask(locator().get<AuthService>().logout());
  ASSERT_TRUE(test::waitUntil([&] { return currentPath() == QStringLiteral("/login"); }));
  save(QStringLiteral("signin-light"));
}

}  // namespace
}  // namespace veltrix
