// Pictures of the dashboard, teams and users pages in both looks, for a
// person to look at. Run by hand:
//   VELTRIX_SCREENSHOT_DIR=/tmp/shots xvfb-run -a build/tests/modules/veltrix_modules_tests \
//     --gtest_also_run_disabled_tests --gtest_filter='*Screenshots*'

#include <QDir>
#include <QPixmap>

#include <functional>

#include <gtest/gtest.h>

#include "admin_fixture.h"
#include "modules/dashboard/dashboard_controller.h"
#include "modules/dashboard/dashboard_view.h"
#include "modules/teams/teams_controller.h"
#include "modules/teams/teams_view.h"
#include "modules/users/users_controller.h"
#include "modules/users/users_view.h"
#include "support/layout_check.h"
#include "widgets/screen.h"
#include "widgets/theme.h"
#include "widgets/watched_list_card.h"

namespace veltrix {
namespace {

using test::FakeResponse;
using test::waitUntil;

// Seeds two markets with lots and a canned activity report, then saves pictures of real views to
// folder(). The dashboard test needs only this data; the teams and users tests add people with
// addPeople() and share shoot().
class AdminScreenshots : public test::AdminPageTest {
 protected:
  void SetUp() override {
    AdminPageTest::SetUp();
    startClient();
    addMarket(1, QStringLiteral("Austin"));
    addMarket(2, QStringLiteral("Dallas"));
    addAccount(100, 1, QStringLiteral("Acme Homes"));
    addAccount(200, 2, QStringLiteral("Cedar Crest"));
    addCommunity(10, 1, QStringLiteral("Oak Ridge"));
    addCommunity(20, 2, QStringLiteral("Riverbend"));
    int n = 0;
    // Two foundation states by three framing states make six rounds, giving lots a1 to a6 in Oak
    // Ridge and d1 to d6 in Riverbend. The first call advances n and the second reuses it, so
    // their order matters. Only a3 and a6, whose framing is complete, get hung drywall.
    for (auto foundation : {FoundationStatus::inProgress, FoundationStatus::complete}) {
      for (auto framing : {FramingStatus::none, FramingStatus::roof, FramingStatus::complete}) {
        addLot(QStringLiteral("a%1").arg(++n), 10, 100, foundation, framing,
               framing == FramingStatus::complete ? DrywallStatus::hung : DrywallStatus::none);
        addLot(QStringLiteral("d%1").arg(n), 20, 200, foundation, framing);
      }
    }
    // One reply carries both the per-user and the per-market entries. It is set before a
    // controller exists, so the first request already finds it.
    service.on("GET", QStringLiteral("/reports/dashboard/activity"), FakeResponse::json(R"({"field":{"entries":[
        {"user_id":1,"full_name":"Dana Morgan","market_names":"Austin, Dallas","community_count":3,"active_lot_count":10,"status_updates_count":7,"lots_updated_count":4,"lots_created_count":1},
        {"user_id":2,"full_name":"Frank Ortiz","market_names":"Austin","community_count":1,"active_lot_count":4,"status_updates_count":12,"lots_updated_count":3,"lots_created_count":0},
        {"user_id":3,"full_name":"Grace Kim","market_names":"Dallas","community_count":1,"active_lot_count":3,"status_updates_count":5,"lots_updated_count":2,"lots_created_count":2}],
        "start_date":"2026-03-02T06:00:00Z","end_date":"2026-03-08T06:00:00Z"},
        "market":{"entries":[{"market_id":1,"market_name":"Austin","lots_updated_count":9,"lots_created_count":2},
        {"market_id":2,"market_name":"Dallas","lots_updated_count":5,"lots_created_count":3}],
        "start_date":"2026-03-02T06:00:00Z","end_date":"2026-03-08T06:00:00Z"}})"));
  }
  void TearDown() override {
    // The theme is global and shoot() ends in the light one, so it is put back for the tests that
    // follow.
    GlobalTheme::setThemeMode(ThemeMode::dark);
    AdminPageTest::TearDown();
  }
  // Builds on the two markets from SetUp. Team 1 gets three members, teams 2 and 3 get none, and
  // user 202 is in no team. The tests wait for these totals (three teams, three members, four
  // users), so change them together.
  void addPeople() {
    addDivision(1, QStringLiteral("Central Texas"));
    addDivisionMarket(1, 1, 1);
    addDivisionMarket(2, 1, 2);
    addTeam(1, 1, 1, QStringLiteral("Austin Framing"));
    addTeam(2, 1, 2, QStringLiteral("Dallas Finish"));
    addTeam(3, 1, 1, QStringLiteral("Austin Inspections"));
    addUser(201, QStringLiteral("Dana"), QStringLiteral("Morgan"));
    addUser(202, QStringLiteral("Frank"), QStringLiteral("Ortiz"));
    addUser(203, QStringLiteral("Grace"), QStringLiteral("Kim"));
    addUser(204, QStringLiteral("Hector"), QStringLiteral("Alvarez"));
    addTeamUser(1, 1, 201);
    addTeamUser(2, 1, 203);
    addTeamUser(3, 1, 204);
    auth->roles.set({UserRole::globalAdmin});
  }
  // Each look at a desktop and a phone size, and a page built in the dark
  // look after a switch to the light one.
  template <typename Controller, typename View>
  void shoot(const char* page, const std::function<void(Controller&, View&)>& prepare) {
    // Uses EXPECT, so one failed picture does not stop the rest. For "teams" the five files are
    // teams-light, teams-phone-light, teams-dark, teams-phone-dark and teams-switched-to-light.
    const auto save = [&](View& view, const QString& name) {
      EXPECT_TRUE(test::settleForAPicture());
      EXPECT_TRUE(view.grab().save(folder() + QStringLiteral("/%1-%2.png").arg(QString::fromUtf8(page), name)));
    };
    for (const auto& [mode, name] : {std::pair{ThemeMode::light, "light"}, std::pair{ThemeMode::dark, "dark"}}) {
      // Set before the view is built, so that the view starts out in this look.
      GlobalTheme::setThemeMode(mode);
      GlobalTheme::applyToApplication();
      auto controller = std::make_shared<Controller>();
      View view(controller);
      setRootWindow(&view);
      view.resize(1400, 900);
      view.show();
      // Runs once the view is shown, so it can wait for rows to appear. An ASSERT that fails
      // inside it leaves only the callback, and the pictures are still taken.
      prepare(*controller, view);
      save(view, QString::fromUtf8(name));
      view.resize(400, 800);
      save(view, QStringLiteral("phone-%1").arg(QString::fromUtf8(name)));
      if (mode == ThemeMode::dark) {
        // The phone picture left the view at 400 by 800, so the desktop size is restored. The same
        // view is kept on purpose: the picture shows whether widgets built in the dark look follow
        // the change.
        view.resize(1400, 900);
        GlobalTheme::setThemeMode(ThemeMode::light);
        GlobalTheme::applyToApplication();
        save(view, QStringLiteral("switched-to-light"));
      }
      // The view is a local that ends with this round, so the root window must let go of it first.
      setRootWindow(nullptr);
    }
  }
  QString folder() const {
    const QString dir = qEnvironmentVariable("VELTRIX_SCREENSHOT_DIR", QStringLiteral("/tmp/veltrix-shots"));
    // mkpath() creates missing parent folders and also succeeds when the folder is already there.
    QDir().mkpath(dir);
    return dir;
  }
};

TEST_F(AdminScreenshots, DISABLED_DashboardInBothLooks) {
  for (const auto& [mode, name] : {std::pair{ThemeMode::light, "light"}, std::pair{ThemeMode::dark, "dark"}}) {
    GlobalTheme::setThemeMode(mode);
    GlobalTheme::applyToApplication();
    // The controller needs a timer factory, while shoot() creates controllers without arguments,
    // so this test has a loop of its own and takes only the desktop size.
    auto controller = std::make_shared<DashboardController>([] { return std::make_unique<ManualPeriodicTimer>(); });
    DashboardView view(controller);
    view.resize(1400, 900);
    view.show();
    // The activity comes from the service and the stage counts are loaded separately, so both must
    // be in before the picture or part of the page would lack its data.
    ASSERT_TRUE(waitUntil([&] {
      return controller->activity().fieldEntries.get().has_value() &&
             controller->stageCounts().totals.get().has_value();
    }));
    EXPECT_TRUE(test::settleForAPicture());
    EXPECT_TRUE(view.grab().save(folder() + QStringLiteral("/dashboard-%1.png").arg(QString::fromUtf8(name))));
  }
}

TEST_F(AdminScreenshots, DISABLED_TeamsInBothLooks) {
  addPeople();
  shoot<TeamsController, TeamsView>("teams", [](TeamsController& controller, TeamsView& view) {
    ASSERT_TRUE(waitUntil([&] { return view.shownTeams().size() == 3; }));
    // Only team 1 has members, so the wait for three rows below succeeds only if that team is
    // listed first.
    controller.selectTeam(view.shownTeams().front());
    controller.toggleEditing();
    ASSERT_TRUE(waitUntil([&] { return view.memberList() && view.memberList()->rowCount() == 3; }));
  });
}

TEST_F(AdminScreenshots, DISABLED_UsersInBothLooks) {
  addPeople();
  // The reply describes user 203, Grace Kim. Market 1 comes with a user_market_id and market 2
  // without one.
  service.on("GET", QStringLiteral("/user/config"), FakeResponse::json(R"({"user":{"user_id":203,"user_type":1,
    "username":"gkim","email":"grace.kim@example.com","first_name":"Grace","last_name":"Kim","is_enabled":true},
    "divisions":[{"division_id":1,"division_name":"Central Texas","default_identifier_method":1,
      "lot_grid_config":{"columns":[]},"default_lot_pad_length":0,"status_overdue_days":14,
      "enable_email_note_self":false,"created_at":"2024-01-01T00:00:00Z","created_by":1,
      "updated_at":"2024-01-01T00:00:00Z","updated_by":1,"user_division_id":5,"querying_user_removable":true}],
    "markets":[{"market_id":1,"market_name":"Austin","created_at":"2024-01-01T00:00:00Z","created_by":1,
      "updated_at":"2024-01-01T00:00:00Z","updated_by":1,"user_market_id":7,"querying_user_removable":true},
      {"market_id":2,"market_name":"Dallas","created_at":"2024-01-01T00:00:00Z","created_by":1,
      "updated_at":"2024-01-01T00:00:00Z","updated_by":1,"querying_user_removable":true}],
    "roles":[3,4]})"));
  shoot<UsersController, UsersView>("users", [this](UsersController& controller, UsersView& view) {
    ASSERT_TRUE(waitUntil([&] { return view.shownUsers().size() == 4; }));
    // Index 2 is in range because four users are listed, and it has to be user 203 for the list
    // and the details to agree. run() finishes the selection first, so the toggle acts on the
    // loaded user.
    run(controller.selectUser(view.shownUsers()[2]));
    // Turns on the market that had no user_market_id, so the pictures show a choice made on the
    // page beside one that came with the reply.
    controller.toggleMarket(2, true);
  });
}

}  // namespace
}  // namespace veltrix
