// Pictures of the dashboard, teams and users pages in both looks, for a
// person to look at. Run by hand:
//   VELTRIX_SCREENSHOT_DIR=/tmp/shots xvfb-run -a build/tests/modules/veltrix_modules_tests \
//     --gtest_also_run_disabled_tests --gtest_filter='*Screenshots*'

#include <QDir>
#include <QPixmap>

#include <gtest/gtest.h>

#include "admin_fixture.h"
#include "modules/dashboard/dashboard_controller.h"
#include "modules/dashboard/dashboard_view.h"
#include "widgets/theme.h"

namespace veltrix {
namespace {

using test::FakeResponse;
using test::waitUntil;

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
    for (auto foundation : {FoundationStatus::inProgress, FoundationStatus::complete}) {
      for (auto framing : {FramingStatus::none, FramingStatus::roof, FramingStatus::complete}) {
        addLot(QStringLiteral("a%1").arg(++n), 10, 100, foundation, framing,
               framing == FramingStatus::complete ? DrywallStatus::hung : DrywallStatus::none);
        addLot(QStringLiteral("d%1").arg(n), 20, 200, foundation, framing);
      }
    }
    service.on("GET", QStringLiteral("/reports/dashboard/activity"),
               FakeResponse::json(R"({"field":{"entries":[
        {"user_id":1,"full_name":"Dana Morgan","market_names":"Austin, Dallas","community_count":3,"active_lot_count":10,"status_updates_count":7,"lots_updated_count":4,"lots_created_count":1},
        {"user_id":2,"full_name":"Frank Ortiz","market_names":"Austin","community_count":1,"active_lot_count":4,"status_updates_count":12,"lots_updated_count":3,"lots_created_count":0},
        {"user_id":3,"full_name":"Grace Kim","market_names":"Dallas","community_count":1,"active_lot_count":3,"status_updates_count":5,"lots_updated_count":2,"lots_created_count":2}],
        "start_date":"2026-03-02T06:00:00Z","end_date":"2026-03-08T06:00:00Z"},
        "market":{"entries":[{"market_id":1,"market_name":"Austin","lots_updated_count":9,"lots_created_count":2},
        {"market_id":2,"market_name":"Dallas","lots_updated_count":5,"lots_created_count":3}],
        "start_date":"2026-03-02T06:00:00Z","end_date":"2026-03-08T06:00:00Z"}})"));
  }
  void TearDown() override {
    GlobalTheme::setThemeMode(ThemeMode::dark);
    AdminPageTest::TearDown();
  }
  QString folder() const {
    const QString dir = qEnvironmentVariable("VELTRIX_SCREENSHOT_DIR", QStringLiteral("/tmp/veltrix-shots"));
    QDir().mkpath(dir);
    return dir;
  }
};

TEST_F(AdminScreenshots, DISABLED_DashboardInBothLooks) {
  for (const auto& [mode, name] : {std::pair{ThemeMode::light, "light"}, std::pair{ThemeMode::dark, "dark"}}) {
    GlobalTheme::setThemeMode(mode);
    GlobalTheme::applyToApplication();
    auto controller = std::make_shared<DashboardController>([] { return std::make_unique<ManualPeriodicTimer>(); });
    DashboardView view(controller);
    view.resize(1400, 900);
    view.show();
    ASSERT_TRUE(waitUntil([&] {
      return controller->activity().fieldEntries.get().has_value() &&
             controller->stageCounts().totals.get().has_value();
    }));
    test::spinFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(view.grab().save(folder() + QStringLiteral("/dashboard-%1.png").arg(QString::fromUtf8(name))));
  }
}

}  // namespace
}  // namespace veltrix
