// The sign-in and loading pages over the stand-in service: the user check,
// password and directory sign-in with their failure texts, and the first
// sync before the lot grid.

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "controllers/sync_runner.h"
#include "core/service_locator.h"
#include "modules/loading/loading_controller.h"
#include "modules/login/login_controller.h"
#include "modules/login/login_view.h"
#include "modules/session_pages.h"
#include "navigation/navigator_host.h"
#include "platform/directory_sign_in.h"
#include "support/accessibility_check.h"
#include "support/shell_test_support.h"
#include "support/user_input.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"

namespace veltrix {
namespace {

using namespace std::chrono_literals;
using test::FakeResponse;

// A directory whose next answer the test sets.
class ScriptedDirectory final : public DirectorySignIn {
 public:
  // Read when signIn() is called, so a test sets it before each attempt; until then an attempt
  // counts as cancelled.
  DirectorySignInResult next = DirectorySignInResult::cancelled();
  QStringList hints;
  int signOuts = 0;
  // Records the hint and finishes without awaiting anything, so hints can be checked as soon as
  // the controller's own task is done.
  QCoro::Task<DirectorySignInResult> signIn(QString loginHint) override {
    hints.append(loginHint);
    DirectorySignInResult answer = next;
    co_return answer;
  }
  QCoro::Task<> signOut() override {
    ++signOuts;
    co_return;
  }
  bool configured = true;
  bool isConfigured() const override { return configured; }
};

// Shows the session pages in a real host window over the scripted service and directory. Tests
// drive it through the widgets where typing, focus or visibility matters, and through the
// controller where only the outcome does.
class LoginPageTest : public test::SessionTest {
 protected:
  // The directory and the default user check answer are in place before the client starts and the
  // host builds the login page. That default says no directory sign-in is needed, so a test that
  // wants the other path replaces it first.
  void SetUp() override {
    SessionTest::SetUp();
    GlobalTheme::setThemeMode(ThemeMode::dark);
    GlobalTheme::applyToApplication();
    directory = std::make_shared<ScriptedDirectory>();
    locator().add<DirectorySignIn>(directory);
    service.on("POST", QStringLiteral("/login/user_check"), FakeResponse::json(R"({"needs_mfa":false})"));
    startClient(makeRouteTable({}, sessionRoutePages()));
    host = std::make_unique<NavigatorHost>(*navigation);
    host->resize(1000, 700);
    host->show();
    // Focus moves only inside the active window.
    host->activateWindow();
    ASSERT_TRUE(test::waitForActive(host.get()));
  }
  // The host goes first, so its pages are destroyed while the services set up by the base fixture
  // are still there.
  void TearDown() override {
    host.reset();
    SessionTest::TearDown();
  }
  // Null once another page is current, so tests use it only while the client is on the login page.
  LoginView* view() const { return qobject_cast<LoginView*>(host->currentPage()); }
  // Looked up on each call because the login controller leaves the locator when its page is left;
  // don't keep the reference across a successful sign-in.
  LoginController& controller() const { return locator().get<LoginController>(); }
  // Sends key events rather than calling setText(), so the field's own input handling runs, such
  // as the dropping of blanks. Clearing first makes the text replace what an earlier step typed.
  void type(QLineEdit* field, const QString& text) {
    field->clear();
    QTest::keyClicks(field, text);
  }

  std::shared_ptr<ScriptedDirectory> directory;
  std::unique_ptr<NavigatorHost> host;
};

TEST(LoginRules, UserCheckAndCardWidth) {
  struct Case {
    const char* name;
    bool checked;
  };
  const Case cases[] = {{"ann@example.com", true}, {"ANN@EXAMPLE.COM", true},  {"a.b@corp.co.us", true},
                        {"x@y.net", true},         {"ann@example.org", false}, {"ann.example.com", false},
                        {"ann@example.co", false}, {"@example.com", false}};
  for (const Case& c : cases) EXPECT_EQ(shouldCheckUsername(QString::fromUtf8(c.name)), c.checked) << c.name;
  // Checks both sides of each step: a 599 wide window is filled by the card, 600 to 1599 gives
  // 500, and 1600 gives 600.
  EXPECT_EQ(loginCardWidth(599), 599);
  EXPECT_EQ(loginCardWidth(600), 500);
  EXPECT_EQ(loginCardWidth(1599), 500);
  EXPECT_EQ(loginCardWidth(1600), 600);
}

// The password is typed first to show that it does not enable the button by itself; the button
// needs the name too.
TEST_F(LoginPageTest, PasswordSignInOpensTheLotGridThroughTheLoadingPage) {
  ASSERT_NE(view(), nullptr);
  EXPECT_FALSE(view()->loginButton()->isEnabled());
  type(view()->passwordField(), QStringLiteral("secret"));
  EXPECT_FALSE(view()->loginButton()->isEnabled());
  type(view()->usernameField(), QStringLiteral("ann lee"));
  EXPECT_EQ(view()->usernameField()->text(), QStringLiteral("annlee"));  // no blanks
  EXPECT_TRUE(view()->loginButton()->isEnabled());

  service.on("POST", QStringLiteral("/login"), test::loginAnswer(test::sampleUser(7), QStringLiteral("tok")));
  QTest::mouseClick(view()->loginButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return currentPath() == QStringLiteral("/lots"); }));
  const auto form = service.requestsTo(QStringLiteral("/login")).front().form();
  // The fields are checked by position, name at 1 and password at 2. value() gives an empty pair
  // past the end, so a shorter form fails the comparison instead of reading out of range.
  EXPECT_EQ(form.value(1).second, QStringLiteral("annlee"));
  EXPECT_EQ(form.value(2).second, QStringLiteral("secret"));
  // Arriving at the lot grid has replaced the login page, and its controller went with it.
  EXPECT_FALSE(locator().contains<LoginController>());
}

TEST_F(LoginPageTest, EveryFailedPasswordSignInShowsOneSentence) {
  // A refusal, a server error without a body, and a successful status whose body can't be parsed:
  // three different failures that must all end in the same text, with the buttons released.
  const FakeResponse answers[] = {FakeResponse::json(R"({"detail":"wrong"})", 401), FakeResponse::empty(500),
                                  FakeResponse::json("not json")};
  type(view()->usernameField(), QStringLiteral("ann"));
  type(view()->passwordField(), QStringLiteral("pw"));
  for (const FakeResponse& answer : answers) {
    service.on("POST", QStringLiteral("/login"), answer);
    test::runTask(controller().login());
    EXPECT_EQ(view()->errorLabel()->text(), kLoginErrorText);
    EXPECT_FALSE(controller().busy.get());
    EXPECT_EQ(view()->loginButton()->label(), QStringLiteral("Login"));
    EXPECT_EQ(currentPath(), QStringLiteral("/login"));
  }
}

TEST_F(LoginPageTest, EnterSignsInOnlyWithAPassword) {
  service.on("POST", QStringLiteral("/login"), FakeResponse::json(R"({"detail":"wrong"})", 400));
  // Both fields are empty here. The quiet spell gives a request sent by mistake time to arrive
  // before the list is checked.
  QTest::keyClick(view()->passwordField(), Qt::Key_Return);
  test::passAQuietSpell();
  EXPECT_TRUE(service.requestsTo(QStringLiteral("/login")).isEmpty());
  type(view()->passwordField(), QStringLiteral("pw"));
  // The user name is still empty, so the button stays disabled, yet Enter in the password field
  // sends the request: it asks for a password and leaves the name to the service.
  EXPECT_FALSE(view()->loginButton()->isEnabled());
  QTest::keyClick(view()->passwordField(), Qt::Key_Return);
  ASSERT_TRUE(test::waitUntil([&] { return service.requestsTo(QStringLiteral("/login")).size() == 1; }));
}

TEST_F(LoginPageTest, DirectoryUsersSeeTheMfaButtonUntilTheyEditTheName) {
  service.on("POST", QStringLiteral("/login/user_check"), FakeResponse::json(R"({"needs_mfa":true})"));
  // An .org address is not checked with the service even though the answer would be yes; the .COM
  // address below is, and it is sent with its case as typed.
  type(view()->usernameField(), QStringLiteral("ann@corp.org"));
  test::passAQuietSpell();
  EXPECT_TRUE(service.requestsTo(QStringLiteral("/login/user_check")).isEmpty());

  type(view()->usernameField(), QStringLiteral("Ann@Corp.COM"));
  ASSERT_TRUE(test::waitUntil([&] { return controller().isDirectoryUser.get(); }));
  EXPECT_EQ(service.requestsTo(QStringLiteral("/login/user_check")).last().queryValue(QStringLiteral("username")),
            QStringLiteral("Ann@Corp.COM"));
  EXPECT_TRUE(view()->mfaButton()->isVisible());
  EXPECT_FALSE(view()->passwordField()->isVisible());
  EXPECT_FALSE(view()->loginButton()->isVisible());

  service.on("POST", QStringLiteral("/login/user_check"), FakeResponse::json(R"({"needs_mfa":false})").after(300ms));
  QTest::keyClick(view()->usernameField(), Qt::Key_Backspace);
  // Back at once, before any new answer.
  EXPECT_FALSE(controller().isDirectoryUser.get());
  EXPECT_TRUE(view()->passwordField()->isVisible());
  EXPECT_EQ(controller().passwordOpacity.get(), 1.0);
}

TEST_F(LoginPageTest, AnAnswerAboutAnEarlierNameIsIgnored) {
  // The answer about the first name comes once the second was asked about.
  bool answer = false;
  // Serves the first request only and holds its answer until the flag is set; the second request
  // gets the default from SetUp, which says no.
  service.once("POST", QStringLiteral("/login/user_check"),
               FakeResponse::json(R"({"needs_mfa":true})").when([&answer] { return answer; }));
  controller().onUsernameChanged(QStringLiteral("ann@corp.com"));
  controller().onUsernameChanged(QStringLiteral("bob@corp.com"));
  // Both requests must have arrived before the held answer is let go, or it would not be an answer
  // about an earlier name.
  ASSERT_TRUE(test::waitUntil([&] { return service.requestsTo(QStringLiteral("/login/user_check")).size() == 2; }));
  answer = true;
  test::passAQuietSpell();
  EXPECT_FALSE(controller().isDirectoryUser.get());
  EXPECT_TRUE(controller().checkedUsername().isEmpty());
}

TEST_F(LoginPageTest, DirectorySignInOutcomes) {
  service.on("POST", QStringLiteral("/login/user_check"), FakeResponse::json(R"({"needs_mfa":true})"));
  controller().onUsernameChanged(QStringLiteral("ann@corp.com"));
  ASSERT_TRUE(test::waitUntil([&] { return controller().isDirectoryUser.get(); }));

  // Cancelling is the user's choice, so it leaves no error text, but it still signs out of the
  // directory once.
  directory->next = DirectorySignInResult::cancelled();
  test::runTask(controller().loginMfa());
  EXPECT_EQ(controller().errorText.get(), QString());
  EXPECT_FALSE(controller().busy.get());
  EXPECT_EQ(directory->hints, QStringList{QStringLiteral("ann@corp.com")});
  EXPECT_EQ(directory->signOuts, 1);

  directory->next = DirectorySignInResult::failed(QStringLiteral("denied"));
  test::runTask(controller().loginMfa());
  EXPECT_EQ(controller().errorText.get(), kLoginErrorText);

  // The directory accepts the user here but the service refuses to exchange the token, which must
  // read like any other failed sign-in.
  directory->next = DirectorySignInResult::signedIn(QStringLiteral("directory-token"));
  service.on("POST", QStringLiteral("/login/with_token"), FakeResponse::empty(503));
  test::runTask(controller().loginMfa());
  EXPECT_EQ(controller().errorText.get(), kLoginErrorText);

  service.on("POST", QStringLiteral("/login/with_token"),
             test::loginAnswer(test::sampleUser(7), QStringLiteral("tok")));
  test::runTask(locator().get<LoginController>().loginMfa());
  // Two exchanges: the one answered with 503 and the one that succeeded. The cancelled and failed
  // attempts had no token to send.
  EXPECT_EQ(service.requestsTo(QStringLiteral("/login/with_token")).size(), 2);
  EXPECT_EQ(auth->token.get(), QStringLiteral("tok"));
  const auto exchange = service.requestsTo(QStringLiteral("/login/with_token")).last().form();
  EXPECT_EQ(exchange.value(0), (QPair<QString, QString>(QStringLiteral("token"), QStringLiteral("directory-token"))));
  ASSERT_TRUE(test::waitUntil([&] { return currentPath() == QStringLiteral("/lots"); }));
}

TEST_F(LoginPageTest, WithoutDirectorySettingsDirectoryUsersSignInWithAPassword) {
  // Turned off after SetUp has built the page, so the test also needs the controller to ask
  // isConfigured() later than its construction.
  directory->configured = false;
  service.on("POST", QStringLiteral("/login/user_check"), FakeResponse::json(R"({"needs_mfa":true})"));
  type(view()->usernameField(), QStringLiteral("ann@corp.com"));
  // The service's answer is awaited and applied.
  test::runTask(controller().checkUsernameMfa(QStringLiteral("ann@corp.com")));
  EXPECT_FALSE(controller().isDirectoryUser.get());
  EXPECT_FALSE(view()->mfaButton()->isVisible());
  EXPECT_TRUE(view()->passwordField()->isVisible());
}

TEST_F(LoginPageTest, ABrowserThatNeverAnswersReleasesTheButtonsWithAMessage) {
  service.on("POST", QStringLiteral("/login/user_check"), FakeResponse::json(R"({"needs_mfa":true})"));
  controller().onUsernameChanged(QStringLiteral("ann@corp.com"));
  ASSERT_TRUE(test::waitUntil([&] { return controller().isDirectoryUser.get(); }));
  // Running out of time has its own text, unlike a plain failure. The controller's busy flag and
  // the button's busy state are both checked, since a button left busy could not be used to try
  // again.
  directory->next = DirectorySignInResult::unansweredInTime(QStringLiteral("no answer from the browser in time"));
  test::runTask(controller().loginMfa());
  EXPECT_FALSE(controller().busy.get());
  EXPECT_FALSE(view()->mfaButton()->isBusy());
  EXPECT_EQ(view()->errorLabel()->text(), kDirectoryUnansweredText);
}

TEST_F(LoginPageTest, ADirectorySignInThisInstallationCannotRunSaysItIsUnavailable) {
  service.on("POST", QStringLiteral("/login/user_check"), FakeResponse::json(R"({"needs_mfa":true})"));
  type(view()->usernameField(), QStringLiteral("ann@corp.com"));
  ASSERT_TRUE(test::waitUntil([&] { return controller().isDirectoryUser.get(); }));
  directory->next = DirectorySignInResult::unavailableHere(QStringLiteral("the module is missing"));
  view()->mfaButton()->setFocus();
  // Makes sure that the Space key below goes to the button, which shows that the sign-in can be
  // started from the keyboard alone.
  ASSERT_EQ(QApplication::focusWidget(), view()->mfaButton());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  // busy is also false before the sign-in starts, so the recorded hint is what tells a finished
  // attempt from one not yet begun.
  ASSERT_TRUE(test::waitUntil([&] { return !controller().busy.get() && !directory->hints.isEmpty(); }));
  EXPECT_EQ(view()->errorLabel()->text(), kDirectoryUnavailableText);
  EXPECT_TRUE(view()->errorLabel()->isVisible());
}

TEST_F(LoginPageTest, KeyboardFirstWithNamedControlsAndTheVersionInTheFooter) {
  // The user name has the focus when the page opens; Tab follows the card.
  EXPECT_EQ(host->focusWidget(), view()->usernameField());
  QTest::keyClick(view()->usernameField(), Qt::Key_Tab);
  EXPECT_EQ(host->focusWidget(), view()->passwordField());
  EXPECT_THAT(test::controlsWithoutAccessibleName(host.get()), ::testing::IsEmpty());
  EXPECT_EQ(view()->footer()->text(), QStringLiteral("Version ") + state->appInfo().version);
  EXPECT_FALSE(state->appInfo().version.isEmpty());
  // Enter in the user name moves on to the password.
  view()->usernameField()->setFocus();
  QTest::keyClick(view()->usernameField(), Qt::Key_Return);
  EXPECT_EQ(host->focusWidget(), view()->passwordField());
}

TEST_F(LoginPageTest, ABuildWithoutAVersionShowsNoFooter) {
  locator().remove<LocalState>();
  // Replaces the state with one whose version is empty and points the fixture's pointer at it, as
  // the old object has been removed from the locator.
  state = &locator().emplace<LocalState>(AppInfo{QStringLiteral("Veltrix"), QString()}, nullptr, *store);
  LoginView page(locator().findShared<LoginController>());
  // This page is never shown, so isVisible() would be false for any child; isHidden() tells
  // whether the footer itself was hidden.
  EXPECT_TRUE(page.footer()->isHidden());
}

// A sync whose outcome the test sets.
class ScriptedSync final : public SyncRunner {
 public:
  bool fail = false;
  int resets = 0;
  int runs = 0;
  // Runs inside trySync(), after the run is counted and before a failure is thrown, so a test can
  // change the session in the middle of a sync.
  std::function<void()> during;
  void resetLastSyncAttempt() override { ++resets; }
  QCoro::Task<> trySync() override {
    ++runs;
    if (during) during();
    // Thrown inside the coroutine, so the error is kept in the task and reaches the caller when it
    // awaits it.
    if (fail) throw std::runtime_error("sync failed");
    co_return;
  }
};

TEST_F(LoginPageTest, TheLoadingPageSyncsOnceAndOpensTheLotGridEvenAfterAFailure) {
  auto sync = std::make_shared<ScriptedSync>();
  sync->fail = true;
  // The scripted runner takes the place of the registered one before the loading page is opened.
  locator().remove<SyncRunner>();
  locator().add<SyncRunner>(sync);
  std::vector<QString> uncaught;
  // Collects errors that no caller handled: the failed sync must be reported once here and still
  // not keep the user from the lot grid.
  auto previous = setUncaughtErrorHandler([&](std::exception_ptr error) { uncaught.push_back(describeError(error)); });
  navigation->go(QStringLiteral("/loading"));
  EXPECT_NE(host->currentPage()->objectName(), QString());
  ASSERT_TRUE(test::waitUntil([&] { return currentPath() == QStringLiteral("/lots"); }));
  EXPECT_EQ(sync->resets, 1);
  EXPECT_EQ(sync->runs, 1);
  ASSERT_EQ(uncaught.size(), 1u);
  EXPECT_TRUE(uncaught.front().contains(QStringLiteral("sync failed")));

  // The session ended while the sync ran: the client stays on "/login".
  sync->fail = false;
  sync->during = [this] { navigation->go(QStringLiteral("/login")); };
  navigation->go(QStringLiteral("/loading"));
  // The run is counted before the navigation to "/login" happens. The quiet spell then gives the
  // loading page time to go on to the lot grid, if it wrongly would.
  ASSERT_TRUE(test::waitUntil([&] { return sync->runs == 2; }));
  test::passAQuietSpell();
  EXPECT_EQ(currentPath(), QStringLiteral("/login"));
  // The handler writes to the local vector by reference, so the former one is put back before that
  // vector goes.
  setUncaughtErrorHandler(previous);
}

}  // namespace
}  // namespace veltrix
