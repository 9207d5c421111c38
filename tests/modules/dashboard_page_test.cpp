// The dashboard over the stand-in service and a real database: activity
// tiles and their refresh, the stage counts, titles and the tile grid.

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "admin_fixture.h"
#include "controllers/local_state.h"
#include "modules/dashboard/dashboard_controller.h"
#include "modules/dashboard/dashboard_grid_model.h"
#include "modules/dashboard/dashboard_view.h"
#include "modules/dashboard/report_downloads.h"
#include "optional/optional_module.h"
#include "support/accessibility_check.h"
#include "support/layout_check.h"
#include "support/model_check.h"

namespace veltrix {
namespace {

using test::FakeResponse;
using test::waitUntil;

QByteArray activityAnswer(const QStringList& markets, int fieldUsers = 2) {
  QStringList field;
  for (int i = 0; i < fieldUsers; ++i) {
    field << QStringLiteral(R"({"user_id":%1,"full_name":"Field User %1","market_names":"Austin","community_count":%2,
        "active_lot_count":4,"status_updates_count":9,"lots_updated_count":0,"lots_created_count":2})")
                 .arg(i + 1)
                 .arg(i);
  }
  QStringList market;
  for (int i = 0; i < markets.size(); ++i) {
    market << QStringLiteral(R"({"market_id":%1,"market_name":"%2","lots_updated_count":%3,"lots_created_count":%4})")
                  .arg(i + 1)
                  .arg(markets[i])
                  .arg(10 + i)
                  .arg(i);
  }
  return QStringLiteral(
             R"({"field":{"entries":[%1],"start_date":"2026-03-02T06:00:00Z","end_date":"2026-03-08T06:00:00Z"},
      "market":{"entries":[%2],"start_date":"2026-03-02T06:00:00Z","end_date":"2026-03-08T06:00:00Z"}})")
      .arg(field.join(u','), market.join(u','))
      .toUtf8();
}

class DashboardPageTest : public test::AdminPageTest {
 protected:
  void SetUp() override {
    AdminPageTest::SetUp();
    startClient();
    addMarket(1, QStringLiteral("Austin"));
    addMarket(2, QStringLiteral("Dallas"));
    addAccount(100, 1, QStringLiteral("Acme"));
    addAccount(200, 2, QStringLiteral("Cedar"));
    addCommunity(10, 1, QStringLiteral("Oak Ridge"));
    addCommunity(20, 2, QStringLiteral("Riverbend"));
  }
  void TearDown() override {
    view.reset();
    controller.reset();
    AdminPageTest::TearDown();
  }
  void open() {
    timer = nullptr;
    controller = std::make_shared<DashboardController>([this] {
      auto manual = std::make_unique<ManualPeriodicTimer>();
      timer = manual.get();
      return manual;
    });
    view = std::make_unique<DashboardView>(controller);
    test::checkModelsBelow(view.get());
    view->resize(1400, 900);
    view->show();
  }
  int activityRequests() const { return service.requestsTo(QStringLiteral("/reports/dashboard/activity")).size(); }

  std::shared_ptr<DashboardController> controller;
  std::unique_ptr<DashboardView> view;
  ManualPeriodicTimer* timer = nullptr;
};

TEST(DashboardLayout, TilesSideBySideOnlyAbove1000) {
  struct Case {
    int width;
    std::vector<int> spans;
    int height;
  };
  const Case cases[] = {{1400, {6, 4, 6, 4}, 350},
                        {1280, {6, 4, 6, 4}, 384},
                        {1001, {6, 4, 6, 4}, 300},
                        {1000, {10, 10, 10, 10}, 300},
                        {800, {10, 10, 10, 10}, 240},
                        // Narrower, three units would leave a tile no room for its rows.
                        {600, {10, 10, 10, 10}, 240},
                        {230, {10, 10, 10, 10}, 240}};
  for (const Case& c : cases) {
    const DashboardTileLayout layout = dashboardTileLayout(c.width);
    EXPECT_EQ(layout.spans, c.spans) << c.width;
    EXPECT_EQ(layout.tileHeight, c.height) << c.width;
  }
}

// The report rows show their titles and subtitles whole at every window
// width, the window's own 1280 among them: a narrow row wraps its texts and
// grows, and the rows stay inside their card.
TEST_F(DashboardPageTest, ReportRowsShowTheirTextsWholeAtEveryWidth) {
  open();
  for (const int width : {1440, 1280, 1100, 1001, 1000, 900, 600, 390, 230}) {
    SCOPED_TRACE(width);
    view->resize(width, 800);
    ASSERT_TRUE(test::settleLayouts());
    ReportDownloads* reports = view->reports();
    QWidget* card = reports->parentWidget();
    for (ReportTile* tile : {reports->stageTile(), reports->detailTile()}) {
      const QRect inCard(tile->mapTo(card, QPoint(0, 0)), tile->size());
      EXPECT_TRUE(card->rect().contains(inCard)) << tile->accessibleName().toStdString();
      auto* title = tile->findChild<QLabel*>(QStringLiteral("reportTileTitle"));
      auto* subtitle = tile->findChild<QLabel*>(QStringLiteral("reportTileSubtitle"));
      ASSERT_NE(title, nullptr);
      ASSERT_NE(subtitle, nullptr);
      for (const auto& [label, whole] :
           {std::pair{title, tile->accessibleName()}, std::pair{subtitle, tile->accessibleDescription()}}) {
        EXPECT_EQ(label->text(), whole);
        const int needed =
            label->hasHeightForWidth() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        EXPECT_GE(label->height(), needed) << whole.toStdString();
        EXPECT_TRUE(tile->rect().contains(QRect(label->mapTo(tile, QPoint(0, 0)), label->size())))
            << whole.toStdString();
      }
    }
  }
}

TEST(DashboardSeries, TwoSeriesInAnswerOrder) {
  const std::vector<MarketActivityEntry> entries = {MarketActivityEntryBuilder()
                                                        .marketId(1)
                                                        .marketName(QStringLiteral("Austin"))
                                                        .lotsUpdatedCount(5)
                                                        .lotsCreatedCount(1)
                                                        .build(),
                                                    MarketActivityEntryBuilder()
                                                        .marketId(2)
                                                        .marketName(QStringLiteral("Dallas"))
                                                        .lotsUpdatedCount(0)
                                                        .lotsCreatedCount(3)
                                                        .build()};
  const auto series = buildMarketSeries(entries);
  ASSERT_EQ(series.size(), 2u);
  EXPECT_EQ(series[0].name, QStringLiteral("Lots Updated"));
  EXPECT_EQ(series[0].counts,
            (std::vector<ActivityCount>{{QStringLiteral("Austin"), 5}, {QStringLiteral("Dallas"), 0}}));
  EXPECT_EQ(series[1].name, QStringLiteral("Lots Created"));
  EXPECT_EQ(series[1].counts,
            (std::vector<ActivityCount>{{QStringLiteral("Austin"), 1}, {QStringLiteral("Dallas"), 3}}));
}

TEST_F(DashboardPageTest, ActivityFillsTheTilesAndRefreshesEveryPeriod) {
  service.on("GET", QStringLiteral("/reports/dashboard/activity"),
             FakeResponse::json(activityAnswer({QStringLiteral("Austin"), QStringLiteral("Dallas")})));
  open();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), std::chrono::milliseconds(300'000));
  EXPECT_TRUE(view->marketGraph()->placeholder()->isVisible());
  ASSERT_TRUE(waitUntil([&] { return view->fieldTable()->current() == view->fieldTable()->grid(); }));
  EXPECT_TRUE(view->fieldTile()->title().startsWith(QStringLiteral("Field Manager Activity (")));
  EXPECT_TRUE(view->marketTile()->title().startsWith(QStringLiteral("Weekly Activity by Market (")));

  QAbstractItemModel* model = view->fieldTable()->grid()->model();
  ASSERT_EQ(model->rowCount(), 2);
  EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
  EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Field User 1"));
  EXPECT_EQ(model->index(0, 2).data().toString(), QStringLiteral("-"));  // no communities
  EXPECT_EQ(model->index(1, 2).data().toString(), QStringLiteral("1"));
  EXPECT_EQ(model->index(0, 4).data().toString(), QStringLiteral("-"));

  // The chart comes once the module is there, and its bars a turn later.
  ASSERT_TRUE(waitUntil([&] {
    return view->marketGraph()->chartView() && !view->marketGraph()->chartView()->chart()->series().isEmpty();
  }));
  QChart* chart = view->marketGraph()->chartView()->chart();
  ASSERT_EQ(chart->series().size(), 1);
  auto* bars = qobject_cast<QBarSeries*>(chart->series().first());
  ASSERT_EQ(bars->count(), 2);
  EXPECT_EQ(bars->barSets()[0]->label(), QStringLiteral("Lots Updated"));
  EXPECT_EQ(bars->barSets()[1]->at(1), 1.0);
  EXPECT_THAT(test::controlsWithoutAccessibleName(view.get()), ::testing::IsEmpty());

  // One tick of the period reads again; a failed read keeps what is shown.
  service.on("GET", QStringLiteral("/reports/dashboard/activity"),
             FakeResponse::json(activityAnswer({QStringLiteral("Austin")}, 3)));
  timer->fire();
  ASSERT_TRUE(waitUntil([&] { return view->fieldTable()->grid()->model()->rowCount() == 3; }));
  EXPECT_EQ(view->marketTile()->title(), QStringLiteral("Weekly Activity for Austin"));
  service.on("GET", QStringLiteral("/reports/dashboard/activity"), FakeResponse::json("{}", 500));
  timer->fire();
  ASSERT_TRUE(waitUntil([&] { return activityRequests() == 3; }));
  test::spinFor(std::chrono::milliseconds(0));
  EXPECT_EQ(view->fieldTable()->grid()->model()->rowCount(), 3);
  EXPECT_EQ(view->marketTile()->title(), QStringLiteral("Weekly Activity for Austin"));
}

TEST_F(DashboardPageTest, WithoutTheOptionalModuleTheChartTileSaysSoAndTheFiguresStay) {
  QTemporaryDir withoutModule;
  OptionalModule::lookIn({withoutModule.path()});
  struct FindTheModuleInTheBuildAgain {
    ~FindTheModuleInTheBuildAgain() { test::findOptionalModuleInTheBuild(); }
  } restore;
  service.on("GET", QStringLiteral("/reports/dashboard/activity"),
             FakeResponse::json(activityAnswer({QStringLiteral("Austin"), QStringLiteral("Dallas")})));
  open();
  EXPECT_EQ(view->marketGraph()->chartView(), nullptr);
  ASSERT_TRUE(waitUntil([&] { return view->fieldTable()->current() == view->fieldTable()->grid(); }));
  EXPECT_EQ(view->fieldTable()->grid()->model()->rowCount(), 2);
  QLabel* placeholder = view->marketGraph()->placeholder();
  EXPECT_TRUE(placeholder->isVisible());
  ASSERT_TRUE(waitUntil([&] { return controller->activity().chartsLookedFor.get(); }));
  EXPECT_EQ(view->marketGraph()->chartView(), nullptr);
  EXPECT_THAT(placeholder->text().toStdString(), ::testing::StartsWith("The chart cannot be shown: "));
  EXPECT_THAT(placeholder->text().toStdString(), ::testing::HasSubstr("missing"));
  EXPECT_TRUE(view->marketTile()->title().startsWith(QStringLiteral("Weekly Activity by Market (")));
  EXPECT_THAT(test::controlsWithoutAccessibleName(view.get()), ::testing::IsEmpty());
}

// The first page to need the chart has the module loaded on the thread
// pool: the page is built and drawn without it, the chart comes after; the
// next opening finds it loaded and makes the chart as it is built.
TEST_F(DashboardPageTest, TheFirstOpenLoadsTheChartModuleOffTheUiThread) {
  service.on("GET", QStringLiteral("/reports/dashboard/activity"),
             FakeResponse::json(activityAnswer({QStringLiteral("Austin")})));
  test::findOptionalModuleInTheBuild();  // looked for afresh, as in a new process
  open();
  // Unless the client looked for the module meanwhile (a thumbnail archive
  // read on the pool), the page is built and drawn without it.
  if (!controller->activity().chartsLookedFor.get()) {
    EXPECT_EQ(view->marketGraph()->chartView(), nullptr) << "the module was loaded on the UI thread";
    EXPECT_EQ(view->marketGraph()->placeholder()->text(), QStringLiteral("No updates."));
  }
  view->grab();
  ASSERT_TRUE(waitUntil([&] {
    return view->marketGraph()->chartView() && view->marketGraph()->chartView()->isVisible() &&
           !view->marketGraph()->chartView()->chart()->series().isEmpty();
  }));
  EXPECT_TRUE(view->marketGraph()->placeholder()->isHidden());
  EXPECT_THAT(test::controlsWithoutAccessibleName(view.get()), ::testing::IsEmpty());

  view.reset();
  controller.reset();
  open();
  EXPECT_TRUE(controller->activity().chartsLookedFor.get());
  EXPECT_NE(view->marketGraph()->chartView(), nullptr);
}

TEST_F(DashboardPageTest, LeavingStopsTheRefreshAndComingBackReadsAtOnce) {
  service.on("GET", QStringLiteral("/reports/dashboard/activity"), FakeResponse::json(activityAnswer({}, 0)));
  open();
  ASSERT_TRUE(waitUntil([&] { return activityRequests() == 1; }));
  EXPECT_TRUE(locator().contains<ActivityController>());
  view.reset();
  controller.reset();
  EXPECT_FALSE(locator().contains<ActivityController>());
  EXPECT_FALSE(locator().contains<BuilderStageCountController>());
  open();
  ASSERT_TRUE(waitUntil([&] { return activityRequests() == 2; }));
  ASSERT_TRUE(waitUntil([&] { return controller->activity().fieldEntries.get().has_value(); }));
  EXPECT_TRUE(timer->isActive());
  EXPECT_NE(view->fieldTable()->current(), view->fieldTable()->grid());  // no entries: the empty message
}

TEST_F(DashboardPageTest, StageCountsFollowTheDatabase) {
  service.on("GET", QStringLiteral("/reports/dashboard/activity"), FakeResponse::json("{}", 500));
  addLot(QStringLiteral("a1"), 10, 100, FoundationStatus::inProgress);
  addLot(QStringLiteral("a2"), 10, 100, FoundationStatus::complete, FramingStatus::roof);
  addLot(QStringLiteral("a3"), 10, 100, FoundationStatus::complete, FramingStatus::complete, DrywallStatus::complete);
  open();
  ASSERT_TRUE(waitUntil([&] { return view->stageTable()->current() == view->stageTable()->grid(); }));
  EXPECT_EQ(view->stageTile()->title(), QStringLiteral("Lot Stages for Austin"));
  QAbstractItemModel* model = view->stageTable()->grid()->model();
  ASSERT_EQ(model->rowCount(), 1);
  EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Austin"));
  EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("1"));
  EXPECT_EQ(model->index(0, 2).data().toString(), QStringLiteral("1"));
  EXPECT_EQ(model->index(0, 3).data().toString(), QStringLiteral("-"));
  EXPECT_EQ(model->index(0, 5).data().toString(), QStringLiteral("1"));

  addLot(QStringLiteral("d1"), 20, 200, FoundationStatus::inProgress);
  ASSERT_TRUE(waitUntil([&] { return view->stageTile()->title() == QStringLiteral("Lot Stages by Market"); }));
  EXPECT_EQ(view->stageTable()->grid()->model()->rowCount(), 2);
  // The activity never came: its tiles stay in their first state.
  EXPECT_TRUE(view->marketGraph()->placeholder()->isVisible());
  EXPECT_FALSE(controller->activity().fieldEntries.get().has_value());
}

TEST_F(DashboardPageTest, SwitchingTheLookRebuildsBothGrids) {
  service.on("GET", QStringLiteral("/reports/dashboard/activity"), FakeResponse::json(activityAnswer({})));
  addLot(QStringLiteral("a1"), 10, 100, FoundationStatus::inProgress);
  open();
  ASSERT_TRUE(waitUntil([&] {
    return view->stageTable()->current() == view->stageTable()->grid() &&
           view->fieldTable()->current() == view->fieldTable()->grid();
  }));
  const QTableView* field = view->fieldTable()->grid();
  const QTableView* stages = view->stageTable()->grid();
  state->isLightMode.set(!state->isLightMode.get());
  EXPECT_NE(view->fieldTable()->grid(), field);
  EXPECT_NE(view->stageTable()->grid(), stages);
  EXPECT_EQ(view->fieldTable()->current(), view->fieldTable()->grid());
  EXPECT_EQ(view->stageTable()->grid()->model()->rowCount(), 1);
}

}  // namespace
}  // namespace veltrix
