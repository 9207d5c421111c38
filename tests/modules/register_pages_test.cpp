// Registration with its activation poll, and the password reset, over the
// stand-in service.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>

#include "api/veltrix_api.h"
#include "core/clock.h"
#include "core/service_locator.h"
#include "modules/login/login_controller.h"
#include "modules/password_reset/password_reset_controller.h"
#include "modules/password_reset/password_reset_view.h"
#include "modules/register/register_controller.h"
#include "modules/register/register_view.h"
#include "modules/session_pages.h"
#include "navigation/navigator_host.h"
#include "support/shell_test_support.h"
#include "widgets/small_controls.h"

namespace veltrix {
namespace {

using namespace std::chrono_literals;
using test::FakeResponse;

// Drives the registration and password reset pages through their real views and controllers, with
// scripted answers in place of the service. A registration is posted, its status key is then
// polled until the account is active, and the sign-in that follows leads to the lots page. The
// registration fixture swaps in a manual clock and a wait function that returns almost at once, so
// two hours of polling pass in moments. Tests start work either by clicking the button or by
// running the controller's task, then wait on controller state, page text, recorded requests or
// the current path.
TEST(RegistrationPoll, WaitGrowsBySecondPerTenMinutes) {
  // The wait is 5 seconds plus one for each full ten minutes. At 9:59 none is complete, so it
  // stays 5; 30 minutes give 5 + 3 = 8; 119:59 holds eleven full spans, giving 5 + 11 = 16.
  const std::pair<std::chrono::milliseconds, int> cases[] = {
      {0ms, 5}, {9min + 59s, 5}, {10min, 6}, {30min, 8}, {119min + 59s, 16}};
  for (const auto& [elapsed, seconds] : cases) EXPECT_EQ(registrationPollWait(elapsed).count(), seconds);
}

class RegisterPageTest : public test::SessionTest {
 protected:
  // The manual clock is made current before the client starts and the page opens. The wait hook
  // comes last because the controller is found through the locator, which needs the page to have
  // been opened.
  void SetUp() override {
    SessionTest::SetUp();
    clock = std::make_shared<ManualClock>(0, 1'000'000);
    Clock::setCurrent(clock);
    startClient(makeRouteTable({}, sessionRoutePages()));
    navigation->push(QStringLiteral("/register"));
    host = std::make_unique<NavigatorHost>(*navigation);
    host->resize(1000, 700);
    host->show();
    // Each round of the poll moves the clock by its wait and yields a turn of the event loop.
    controller().wait = [this](std::chrono::milliseconds wait) { return fastWait(clock.get(), wait, &waits); };
  }
  // The host works on the session's navigation, so it goes before the session is taken down. The
  // manual clock is withdrawn last, which keeps it current while the pages and the session close.
  void TearDown() override {
    host.reset();
    SessionTest::TearDown();
    Clock::setCurrent(nullptr);
  }
  // Stands in for a real pause: a 5 second wait records 5, moves the clock by 5000 ms and resumes
  // on a zero timer. That yield lets the event loop deliver answers and clicks between rounds. The
  // clock and the list are passed as plain pointers, so both must outlive the coroutine.
  static QCoro::Task<> fastWait(ManualClock* clock, std::chrono::milliseconds wait, std::vector<long>* waits) {
    waits->push_back(std::chrono::duration_cast<std::chrono::seconds>(wait).count());
    clock->advanceMillis(wait.count());
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await turn;
  }
  RegisterController& controller() const { return locator().get<RegisterController>(); }
  // Gives null once another page is showing, so call it only while the registration page is
  // current.
  RegisterView* view() const { return qobject_cast<RegisterView*>(host->currentPage()); }
  // Types through key events, so the page reacts as it would to a user. Each field is cleared
  // first, which allows repeated calls in one test; an empty value simply leaves its field blank.
  void fillForm(const QString& password = QStringLiteral("Secret1"), const QString& confirm = QStringLiteral("Secret1"),
                const QString& email = QStringLiteral("new@example.com")) {
    const std::pair<const char*, QString> values[] = {{"email", email},
                                                      {"firstName", QStringLiteral("New")},
                                                      {"lastName", QStringLiteral("User")},
                                                      {"password", password},
                                                      {"confirmPassword", confirm}};
    for (const auto& [name, value] : values) {
      QLineEdit* field = view()->field(QString::fromUtf8(name));
      field->clear();
      QTest::keyClicks(field, value);
    }
  }
  // The status key in this answer is what the poll must send back with its checks.
  static FakeResponse accepted() { return FakeResponse::json(R"({"success":true,"message":"","status_key":"key-1"})"); }
  void acceptRegistration() { service.on("POST", QStringLiteral("/register/new"), accepted()); }

  std::shared_ptr<ManualClock> clock;
  std::unique_ptr<NavigatorHost> host;
  // Length of each poll wait in whole seconds, in the order they were asked for.
  std::vector<long> waits;
};

TEST_F(RegisterPageTest, TheFormIsCompleteOnlyWithMatchingPasswordsAndAnAddress) {
  struct Case {
    const char* name;
    const char* password;
    const char* confirm;
    const char* email;
    bool enabled;
  };
  // Each refused row departs from the complete one in a single respect, so a failure points at one
  // rule. Passwords are compared with case, and the part after the @ needs a dot.
  const Case cases[] = {{"complete", "Secret1", "Secret1", "new@example.com", true},
                        {"case differs", "Secret1", "secret1", "new@example.com", false},
                        {"no dot after @", "Secret1", "Secret1", "new@example", false},
                        {"no @", "Secret1", "Secret1", "new.example.com", false},
                        {"empty confirmation", "Secret1", "", "new@example.com", false}};
  for (const Case& c : cases) {
    fillForm(QString::fromUtf8(c.password), QString::fromUtf8(c.confirm), QString::fromUtf8(c.email));
    EXPECT_EQ(controller().registerEnabled.get(), c.enabled) << c.name;
    EXPECT_EQ(view()->registerButton()->isEnabled(), c.enabled) << c.name;
  }
}

TEST_F(RegisterPageTest, RefusalsShowTheServiceMessageOrTheDefault) {
  fillForm();
  // The service's own text wins when it has one. An empty message and a bare 500 both fall back to
  // the default sentence.
  const std::pair<FakeResponse, QString> cases[] = {
      {FakeResponse::json(R"({"success":false,"message":"Address in use"})"), QStringLiteral("Address in use")},
      {FakeResponse::json(R"({"success":false,"message":""})"), kRegisterDefaultError},
      {FakeResponse::empty(500), kRegisterDefaultError},
  };
  for (const auto& [answer, text] : cases) {
    service.on("POST", QStringLiteral("/register/new"), answer);
    test::runTask(controller().startNewRegistration());
    EXPECT_EQ(controller().errorText.get(), text);
    EXPECT_EQ(view()->errorLabel()->text(), text);
    // A refusal must leave the page on its form and not busy, or the user could not try again.
    EXPECT_FALSE(controller().sent.get());
    EXPECT_FALSE(controller().busy.get());
  }
  // Three requests were made, all with the same form; the first is enough to check the field name
  // on the wire.
  const auto sent = service.requestsTo(QStringLiteral("/register/new")).front();
  EXPECT_TRUE(sent.body.contains("\"first_name\":\"New\""));
}

TEST_F(RegisterPageTest, ActivationSignsTheNewUserInOnceAndThroughNetworkFailures) {
  fillForm();
  // Two rounds that time out, one not yet active, then active. The short
  // time-out starts with the poll: a loaded machine may take longer than it
  // to answer the registration itself.
  service.on("POST", QStringLiteral("/register/new"), [this](const test::RecordedRequest&) {
    api->client().options().receiveTimeout = 600ms;
    return accepted();
  });
  // These answers never arrive, so the shortened receive time-out is what ends each of these two
  // checks. The poll has to carry on after both.
  for (int i = 0; i < 2; ++i) {
    service.once("GET", QStringLiteral("/register/check-complete"), FakeResponse::json(R"({"success":true})").never());
  }
  service.once("GET", QStringLiteral("/register/check-complete"), FakeResponse::json(R"({"success":false})"));
  // Active: the sign-in that follows gets the usual time-out, so holding its
  // answer below is not a network failure.
  service.on("GET", QStringLiteral("/register/check-complete"), [this](const test::RecordedRequest&) {
    api->client().options().receiveTimeout = 100s;
    return FakeResponse::json(R"({"success":true})");
  });
  // The sign-in answers only once the poll has asked again meanwhile: it must
  // not start a second one.
  const auto pollsAfterActivation = [this] {
    // Checks 1 and 2 time out, 3 says not yet and 4 reports the account active. Reaching 6
    // therefore means two more checks went out while the sign-in was still unanswered.
    return service.requestsTo(QStringLiteral("/register/check-complete")).size() >= 6;
  };
  service.on("POST", QStringLiteral("/login"),
             test::loginAnswer(test::sampleUser(9), QStringLiteral("tok-9")).when(pollsAfterActivation));
  QTest::mouseClick(view()->registerButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return controller().sent.get(); }));
  EXPECT_TRUE(view()->showsWaitingMessage());
  EXPECT_EQ(controller().statusKey(), QStringLiteral("key-1"));
  ASSERT_TRUE(test::waitUntil([&] { return currentPath() == QStringLiteral("/lots"); }));
  // Later checks also reported the account active, yet they must not have led to another sign-in.
  EXPECT_EQ(service.requestsTo(QStringLiteral("/login")).size(), 1);
  const auto login = service.requestsTo(QStringLiteral("/login")).front().form();
  // The second form field of the sign-in carries the address typed at registration.
  EXPECT_EQ(login.value(1).second, QStringLiteral("new@example.com"));
  EXPECT_EQ(
      service.requestsTo(QStringLiteral("/register/check-complete")).front().queryValue(QStringLiteral("status_key")),
      QStringLiteral("key-1"));
}

// A time-out lets the poll continue, but a 500 ends it. The error goes to the uncaught error
// handler and not to the page, which keeps its waiting message.
TEST_F(RegisterPageTest, AnotherFailureEndsThePollAndTheMessageStays) {
  fillForm();
  acceptRegistration();
  service.on("GET", QStringLiteral("/register/check-complete"), FakeResponse::empty(500));
  std::vector<QString> uncaught;
  // Collects the errors as text for the wait below. The call returns the handler it replaces,
  // which is put back at the end.
  auto previous = setUncaughtErrorHandler([&](std::exception_ptr error) { uncaught.push_back(describeError(error)); });
  test::runTask(controller().startNewRegistration());
  // Waits for both effects, so the test does not depend on whether the poll ends or the error is
  // reported first.
  ASSERT_TRUE(test::waitUntil([&] { return !controller().isPolling() && !uncaught.empty(); }));
  EXPECT_TRUE(view()->showsWaitingMessage());
  EXPECT_EQ(currentPath(), QStringLiteral("/register"));
  setUncaughtErrorHandler(previous);
}

TEST_F(RegisterPageTest, AnAccountNeverActivatedReturnsToSignInAfterTwoHours) {
  fillForm();
  acceptRegistration();
  service.on("GET", QStringLiteral("/register/check-complete"), FakeResponse::json(R"({"success":false})"));
  // After the first round, most of the two hours pass at once.
  controller().wait = [this](std::chrono::milliseconds wait) {
    // The list is empty only on the first call, so the jump happens once. The clock then stands at
    // 119 minutes plus the 5 second wait, and the next wait is 5 + 11 = 16 seconds. A few such
    // rounds cover the remaining 55 seconds.
    if (waits.empty()) clock->advanceMillis(std::chrono::milliseconds(119min).count());
    return fastWait(clock.get(), wait, &waits);
  };
  test::runTask(controller().startNewRegistration());
  ASSERT_TRUE(test::waitUntil([&] { return currentPath() == QStringLiteral("/login"); }));
  ASSERT_GE(waits.size(), 2u);
  EXPECT_EQ(waits.front(), 5);
  EXPECT_EQ(waits.back(), 16);
  // Giving up also leaves the page, so its controller must be out of the locator.
  EXPECT_FALSE(locator().contains<RegisterController>());
}

TEST_F(RegisterPageTest, LeavingThePageStopsThePoll) {
  fillForm();
  acceptRegistration();
  service.on("GET", QStringLiteral("/register/check-complete"), FakeResponse::json(R"({"success":false})"));
  test::runTask(controller().startNewRegistration());
  // Two waits prove that the poll is really going round before the page is left.
  ASSERT_TRUE(test::waitUntil([&] { return waits.size() >= 2; }));
  // A weak pointer watches the controller without keeping it alive; a shared one would make the
  // wait below never succeed.
  const std::weak_ptr<RegisterController> held = locator().findShared<RegisterController>();
  navigation->back();
  EXPECT_FALSE(locator().contains<RegisterController>());
  // The page goes at the next turn of the event loop and its controller with
  // it; a check already sent may still land, none after it.
  ASSERT_TRUE(test::waitUntil([&] { return held.expired(); }));
  test::passAQuietSpell();
  // The first quiet spell gives a check already on its way time to be counted. The second must
  // then add none.
  const auto asked = service.requestsTo(QStringLiteral("/register/check-complete")).size();
  test::passAQuietSpell();
  EXPECT_EQ(service.requestsTo(QStringLiteral("/register/check-complete")).size(), asked);
  EXPECT_EQ(currentPath(), QStringLiteral("/login"));
}

// Opens the reset page in a hosted navigator. There is no poll here, so the real clock stays in
// place.
class PasswordResetPageTest : public test::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    startClient(makeRouteTable({}, sessionRoutePages()));
    navigation->go(QStringLiteral("/password-reset"));
    host = std::make_unique<NavigatorHost>(*navigation);
    host->show();
  }
  // The host is released before the session because it refers to the session's navigation.
  void TearDown() override {
    host.reset();
    SessionTest::TearDown();
  }
  PasswordResetView* view() const { return qobject_cast<PasswordResetView*>(host->currentPage()); }
  PasswordResetController& controller() const { return locator().get<PasswordResetController>(); }
  std::unique_ptr<NavigatorHost> host;
};

TEST_F(PasswordResetPageTest, SendsTheAddressAndShowsTheOutcome) {
  EXPECT_FALSE(view()->sendButton()->isEnabled());
  // One character is enough to enable sending. Unlike registration, this page does not check the
  // shape of the address.
  QTest::keyClicks(view()->emailField(), QStringLiteral("x"));
  EXPECT_TRUE(view()->sendButton()->isEnabled());

  // The second answer has no message at all, which must be treated like a failed request and give
  // the default sentence.
  const std::pair<FakeResponse, QString> refusals[] = {
      {FakeResponse::json(R"({"success":false,"message":"Unknown address"})"), QStringLiteral("Unknown address")},
      {FakeResponse::json(R"({"success":false})"), kPasswordResetDefaultError},
      {FakeResponse::empty(502), kPasswordResetDefaultError},
  };
  for (const auto& [answer, text] : refusals) {
    service.on("POST", QStringLiteral("/register/password-reset/request"), answer);
    test::runTask(controller().resetPassword());
    EXPECT_EQ(view()->errorLabel()->text(), text);
    EXPECT_FALSE(view()->showsSentMessage());
  }
  // The address travels in the query, although the request is a POST.
  EXPECT_EQ(service.last().queryValue(QStringLiteral("email")), QStringLiteral("x"));

  // Replaces the last refusal for the same route, so the click that follows succeeds and the page
  // moves on to its sent message.
  service.on("POST", QStringLiteral("/register/password-reset/request"), FakeResponse::json(R"({"success":true})"));
  QTest::mouseClick(view()->sendButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return view()->showsSentMessage(); }));
  QTest::mouseClick(view()->returnButton(), Qt::LeftButton);
  EXPECT_EQ(currentPath(), QStringLiteral("/login"));
}

}  // namespace
}  // namespace veltrix
