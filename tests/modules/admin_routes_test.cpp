// The users and teams pages through the route table and the route stack:
// the route makes and drops the page's controller, the page opens with its
// first input focused and every control named, and each dialog opens with
// its first input focused, names its controls and closes on Esc.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "admin_fixture.h"
#include "core/async.h"
#include "modules/dashboard/admin_pages.h"
#include "modules/teams/team_dialogs.h"
#include "modules/teams/teams_controller.h"
#include "modules/teams/teams_view.h"
#include "modules/users/user_add_dialog.h"
#include "modules/users/users_controller.h"
#include "modules/users/users_view.h"
#include "navigation/navigator_host.h"
#include "navigation/route_table.h"
#include "support/accessibility_check.h"
#include "support/user_input.h"
#include "widgets/dialog_flow.h"
#include "widgets/keyboard.h"
#include "widgets/screen.h"
#include "widgets/search_choose_field.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix {
namespace {

using test::FakeResponse;
using test::waitUntil;

// Shows the real route table in a window over a small set of rows: one division, one market, one
// team and one user. Several tests count on exactly these rows, so adding to them here changes
// what the tests see.
class AdminRoutesTest : public test::AdminPageTest {
 protected:
  void SetUp() override {
    AdminPageTest::SetUp();
    GlobalTheme::setThemeMode(ThemeMode::dark);
    GlobalTheme::applyToApplication();
    startClient(makeRouteTable([] { return RailAudience{true, true, false, false}; }, adminRoutePages()));
    auth->roles.set({UserRole::globalAdmin});
    // Team 1 belongs to division 1 and market 1, and user 201 is its only member. The users page
    // test waits for exactly one user, and the add team test for exactly one division suggestion.
    addDivision(1, QStringLiteral("Central Texas"));
    addMarket(1, QStringLiteral("Austin"));
    addDivisionMarket(1, 1, 1);
    addTeam(1, 1, 1, QStringLiteral("Framing"));
    addUser(201, QStringLiteral("Grace"), QStringLiteral("Kim"));
    addTeamUser(1, 1, 201);
    host = std::make_unique<NavigatorHost>(*navigation);
    host->resize(1300, 800);
    host->show();
    setRootWindow(host.get());
    host->activateWindow();
    // Qt reports a focus widget only while one of the application's windows is active, so without
    // this wait the focus checks below could not pass.
    ASSERT_TRUE(test::waitForActive(host.get()));
  }
  void TearDown() override {
    // A test that stops at a failed ASSERT can leave its dialog open, so whatever is still up is
    // closed while the host is alive.
    for (QWidget* panel : openDialogPanels()) dismissDialog(panel);
    // Cleared before the host is destroyed, so the root window never points at a deleted widget.
    // The host in turn goes before the base class, because it was built on the navigation object.
    setRootWindow(nullptr);
    host.reset();
    AdminPageTest::TearDown();
  }
  template <typename View>
  View* page() const {
    // Null when there is no current page or when the page has no such view among its descendants,
    // as after a push to a different route.
    return host->currentPage() ? host->currentPage()->findChild<View*>() : nullptr;
  }

  std::unique_ptr<NavigatorHost> host;
};

// Both functions are called after the push, since neither the controller nor the input exists
// before its route opens.
struct AdminPageCase {
  const char* path;
  std::function<bool()> registered;
  std::function<QWidget*(NavigatorHost&)> firstInput;
};

TEST_F(AdminRoutesTest, EachPageOpensFocusedAndNamedAndLeavingDropsItsController) {
  const std::vector<AdminPageCase> cases = {
      {"/users", [] { return locator().contains<UsersController>(); },
       [](NavigatorHost& h) -> QWidget* {
         auto* view = h.currentPage()->findChild<UsersView*>();
         return view ? view->searchField() : nullptr;
       }},
      {"/teams", [] { return locator().contains<TeamsController>(); },
       [](NavigatorHost& h) -> QWidget* {
         auto* view = h.currentPage()->findChild<TeamsView*>();
         return view ? view->teamList()->list() : nullptr;
       }},
  };
  for (const AdminPageCase& c : cases) {
    SCOPED_TRACE(c.path);
    navigation->push(QString::fromUtf8(c.path));
    // No wait here: the route has to register its controller before push() returns. In the same
    // way the check after back() expects it gone at once.
    ASSERT_TRUE(c.registered());
    QWidget* first = c.firstInput(*host);
    ASSERT_NE(first, nullptr);
    // Focus may arrive through the event loop after the page is shown, so it is polled for rather
    // than read once.
    EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == first; })) << test::describeFocus();
    EXPECT_THAT(test::controlsWithoutAccessibleName(host.get()), ::testing::IsEmpty());
    navigation->back();
    EXPECT_FALSE(c.registered());
  }
}

TEST_F(AdminRoutesTest, TheUsersPageListsAndSelectsThroughItsRoute) {
  // The reply is set before the page opens, so it is ready when the row is activated. Its roles
  // list, [3], is what should end up as the ticked field box.
  service.on("GET", QStringLiteral("/user/config"),
             FakeResponse::json(R"({"user":{"user_id":201,"user_type":1,"username":"gkim","email":"g@example.com",
               "first_name":"Grace","last_name":"Kim","is_enabled":true},"divisions":[],"markets":[],"roles":[3]})"));
  navigation->push(QStringLiteral("/users"));
  auto* view = page<UsersView>();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(waitUntil([&] { return view->shownUsers().size() == 1; }));
  // Sends the list's own signal instead of a click, so this covers what follows activation and not
  // the mouse handling. Row 0 exists because the wait above saw one user.
  Q_EMIT view->userList()->rowActivated(0);
  // The box is null until the user's details are shown, so it must be waited for before it is
  // read.
  ASSERT_TRUE(waitUntil([&] { return view->roleBox(UserRole::field) != nullptr; }));
  EXPECT_TRUE(view->roleBox(UserRole::field)->isChecked());
  // Ties the activated row to the request: row 0 is the seeded user 201, and that id must be the
  // one sent.
  EXPECT_EQ(service.requestsTo(QStringLiteral("/user/config")).first().queryValue(QStringLiteral("user_id")),
            QStringLiteral("201"));
  EXPECT_THAT(test::controlsWithoutAccessibleName(host.get()), ::testing::IsEmpty());
}

struct DialogCase {
  const char* name;
  const char* path;
  std::function<void()> open;
  // The object name of the input focused on open; empty: any control of the dialog.
  const char* focused;
  std::function<bool()> registered;
};

// Takes each dialog through the same round: open its page, start it, check focus and names, press
// Esc, then see both the panel and its controller go.
TEST_F(AdminRoutesTest, EveryDialogOpensFocusedNamesItsControlsAndClosesOnEsc) {
  service.on("GET", QStringLiteral("/team/stats"),
             FakeResponse::json(R"({"team_id":1,"user_count":1,"community_assignment_count":0})"));
  // These read the rows when a case runs and dereference the result directly, so they depend on
  // SetUp having stored team 1 and its member.
  const auto team = [this] { return *run(db->getTeamListData(1).getSingleOrNull()); };
  const auto member = [this] { return run(db->getTeamUserList(1).get()).front(); };
  const std::vector<DialogCase> cases = {
      {"add user", "/users", [] { spawn(openAddUserDialog(locator().get<UsersController>().addUserDialog())); },
       "searchChooseEdit", [] { return locator().contains<UserAddDialogController>(); }},
      {"add team", "/teams", [] { spawn(openAddTeamDialog(locator().get<TeamsController>().addTeamDialog())); },
       "teamNameField", [] { return locator().contains<TeamAddDialogController>(); }},
      {"add member", "/teams",
       [team] { spawn(openAddMemberDialog(locator().get<TeamsController>().addMemberDialog(team()))); },
       "teamRoleDropdown", [] { return locator().contains<TeamAddUserDialogController>(); }},
      {"delete team", "/teams",
       [team] {
         // deleteTeamDialog() takes no team, so the team has to be selected on the controller
         // first.
         auto& page = locator().get<TeamsController>();
         page.selectTeam(team());
         spawn(openDeleteTeamDialog(page.deleteTeamDialog()));
       },
       "", [] { return locator().contains<TeamDeleteDialogController>(); }},
      {"delete member", "/teams",
       [member] { spawn(openDeleteMemberDialog(locator().get<TeamsController>().deleteMemberDialog(member()))); }, "",
       [] { return locator().contains<TeamDeleteUserDialogController>(); }},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    navigation->go(QString::fromUtf8(c.path));
    // spawn() starts the dialog's task without waiting for its result, which leaves the test free
    // to act while the dialog is open.
    c.open();
    ASSERT_TRUE(waitUntil([] { return !openDialogPanels().isEmpty(); }));
    QWidget* panel = openDialogPanels().last();
    EXPECT_TRUE(c.registered());
    ASSERT_TRUE(waitUntil([&] {
      return QApplication::focusWidget() && panel->isAncestorOf(QApplication::focusWidget());
    })) << test::describeFocus();
    if (*c.focused) EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromUtf8(c.focused));
    EXPECT_THAT(test::controlsWithoutAccessibleName(panel), ::testing::IsEmpty());
    test::pressKey(Qt::Key_Escape);
    // Fatal, because the next case waits for any open panel and would take a leftover one for its
    // own. The controller may go a little after the panel, so it gets a wait of its own.
    ASSERT_TRUE(waitUntil([] { return openDialogPanels().isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return !c.registered(); }));
  }
}

TEST_F(AdminRoutesTest, EnterInTheAddTeamDialogCreatesTheTeam) {
  // The new team has id 9 while the seeded one has id 1, so the selection checked at the end can
  // only match the team from this reply.
  service.on("POST", QStringLiteral("/team/new"),
             FakeResponse::json(R"({"success":true,"team":{"team_id":9,"division_id":1,"market_id":1,
               "team_name":"Night Crew","created_at":"2024-01-01T00:00:00Z","created_by":1,
               "updated_at":"2024-01-01T00:00:00Z","updated_by":1}})"));
  installEnterPressesButtons();  // as the application does when it starts
  navigation->push(QStringLiteral("/teams"));
  test::clickOn(page<TeamsView>()->addTeamButton());
  ASSERT_TRUE(waitUntil([] { return !openDialogPanels().isEmpty(); }));
  QWidget* panel = openDialogPanels().last();
  auto* name = panel->findChild<QLineEdit*>(QStringLiteral("teamNameField"));
  // The typing helpers name no target and go to the focused control, so each step waits for focus
  // before sending keys.
  ASSERT_TRUE(test::waitForFocus(name)) << test::describeFocus();
  test::typeText(QStringLiteral("Night Crew"));
  test::pressKey(Qt::Key_Tab);
  auto* division = panel->findChild<SearchChooseField*>(QStringLiteral("teamDivisionField"));
  ASSERT_TRUE(test::waitForFocus(division->lineEdit())) << test::describeFocus();
  // Down has something to move to only once the suggestions are showing; the single line is the
  // one seeded division.
  ASSERT_TRUE(waitUntil([&] { return division->suggestionsShown() && division->shownLines().size() == 1; }));
  // Down reaches the suggestion and the first Return takes it. That Return must not submit the
  // form, as the dialog still has to hold the choice on the next line.
  test::pressKey(Qt::Key_Down);
  test::pressKey(Qt::Key_Return);
  ASSERT_TRUE(division->choice().has_value());
  // With the choice made, this second Return submits the dialog.
  test::pressKey(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([] { return openDialogPanels().isEmpty(); }));
  // Exactly one request shows that the two Return presses did not create the team twice.
  ASSERT_EQ(service.requestsTo(QStringLiteral("/team/new")).size(), 1);
  EXPECT_EQ(service.requestsTo(QStringLiteral("/team/new")).first().queryValue(QStringLiteral("team_name")),
            QStringLiteral("Night Crew"));
  ASSERT_TRUE(waitUntil([] { return locator().get<TeamsController>().selectedTeam.get().has_value(); }));
  EXPECT_EQ(locator().get<TeamsController>().selectedTeam.get()->teamId, 9);
}

// A page's dialog goes with its page: another route, or the end of the
// session, which leads to the sign-in page.
TEST_F(AdminRoutesTest, AnOpenDialogClosesWhenItsRouteGoes) {
  service.on("GET", QStringLiteral("/team/stats"),
             FakeResponse::json(R"({"team_id":1,"user_count":1,"community_assignment_count":0})"));
  const auto team = [this] { return *run(db->getTeamListData(1).getSingleOrNull()); };
  const std::vector<std::pair<const char*, std::function<void()>>> leaves = {
      {"the session ends", [this] { navigation->go(QStringLiteral("/login")); }},
      {"the user steps back", [this] { navigation->back(); }},
  };
  for (const auto& [how, leave] : leaves) {
    SCOPED_TRACE(how);
    // The users page goes underneath, so that back() has a page to return to.
    navigation->go(QStringLiteral("/users"));
    navigation->push(QStringLiteral("/teams"));
    auto& page = locator().get<TeamsController>();
    page.selectTeam(team());
    spawn(openDeleteTeamDialog(page.deleteTeamDialog()));
    ASSERT_TRUE(waitUntil([] { return !openDialogPanels().isEmpty(); }));
    // Nothing here dismisses the dialog itself; leaving the route alone must close the panel and
    // drop its controller.
    leave();
    EXPECT_TRUE(waitUntil([] { return openDialogPanels().isEmpty(); }));
    EXPECT_TRUE(waitUntil([] { return !locator().contains<TeamDeleteDialogController>(); }));
    EXPECT_NE(navigation->currentPath(), QStringLiteral("/teams"));
  }
}

}  // namespace
}  // namespace veltrix
