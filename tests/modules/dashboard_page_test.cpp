// The dashboard over the stand-in service and a real database: activity
// tiles and their refresh, the stage counts, titles and the tile grid, and
// the cards filled one a turn.

#include <QAccessible>
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <functional>
#include <tuple>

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
#include "support/user_input.h"
#include "widgets/keyboard.h"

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
  // Opens the page and waits until every card has its content.
  void open() {
    openUnfilled();
    ASSERT_TRUE(waitUntil([&] { return view->isBuilt(); }));
    test::checkModelsBelow(view.get());
  }
  // Opens the page as the navigation does and returns at once: the cards
  // are there, their contents come one a turn.
  void openUnfilled() {
    timer = nullptr;
    controller = std::make_shared<DashboardController>([this] {
      auto manual = std::make_unique<ManualPeriodicTimer>();
      timer = manual.get();
      return manual;
    });
    view = std::make_unique<DashboardView>(controller);
    view->resize(1400, 900);
    view->show();
  }
  // Answers the activity with `body` once the returned flag is set.
  std::shared_ptr<std::atomic<bool>> heldActivity(const QByteArray& body) {
    auto release = std::make_shared<std::atomic<bool>>(false);
    service.on("GET", QStringLiteral("/reports/dashboard/activity"),
               FakeResponse::json(body).when([release] { return release->load(); }));
    return release;
  }
  QList<DashboardWidget*> tiles() const {
    return {view->fieldTile(), view->marketTile(), view->stageTile(), view->reportTile()};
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
  const auto answer = heldActivity(activityAnswer({QStringLiteral("Austin"), QStringLiteral("Dallas")}));
  open();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), std::chrono::milliseconds(300'000));
  EXPECT_TRUE(view->marketGraph()->placeholder()->isVisible());
  *answer = true;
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
  test::passAQuietSpell();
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

// Where each card stands in the page.
QList<QRect> placesOf(const QWidget* page, const QList<DashboardWidget*>& tiles) {
  QList<QRect> places;
  for (const DashboardWidget* tile : tiles) places << QRect(tile->mapTo(page, QPoint(0, 0)), tile->size());
  return places;
}

// The page opens with its four cards, titled and named, before any of their
// contents; the contents come in drawn order without moving a card, and the
// page ends whole: both grids, the chart and the reports there, every
// control named, and Tab walking the controls in the order they are drawn,
// the field grid made after the rest (its rows came last) among them.
TEST_F(DashboardPageTest, TheCardsFillInDrawnOrderAndThePageEndsWhole) {
  const auto answer = heldActivity(activityAnswer({QStringLiteral("Austin"), QStringLiteral("Dallas")}));
  addLot(QStringLiteral("a1"), 10, 100, FoundationStatus::inProgress);
  openUnfilled();
  const auto filled = [&] {
    return QList<bool>{view->fieldTable() != nullptr, view->marketGraph() != nullptr, view->stageTable() != nullptr,
                       view->reports() != nullptr};
  };
  EXPECT_EQ(filled(), QList<bool>(4, false));
  EXPECT_FALSE(view->isBuilt());
  QStringList names;
  for (DashboardWidget* tile : tiles()) names << tile->accessibleName();
  EXPECT_THAT(names, ::testing::Not(::testing::Contains(QString())));
  EXPECT_EQ(names.last(), QStringLiteral("Reports"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  const QList<QRect> firstPlaces = placesOf(view.get(), tiles());

  // Each check sees a prefix of the cards filled, never a later card before an earlier one.
  QList<QList<bool>> seen;
  ASSERT_TRUE(waitUntil([&] {
    const QList<bool> now = filled();
    if (seen.isEmpty() || seen.last() != now) seen << now;
    return view->isBuilt();
  }));
  for (const QList<bool>& step : seen) {
    EXPECT_TRUE(std::is_sorted(step.begin(), step.end(), std::greater<>())) << ::testing::PrintToString(step);
  }
  EXPECT_EQ(filled(), QList<bool>(4, true));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  EXPECT_EQ(placesOf(view.get(), tiles()), firstPlaces);
  test::checkModelsBelow(view.get());

  *answer = true;
  ASSERT_TRUE(waitUntil([&] {
    const MarketActivityGraph* graph = view->marketGraph();
    return view->fieldTable()->current() == view->fieldTable()->grid() &&
           view->stageTable()->current() == view->stageTable()->grid() && graph->chartView() &&
           graph->chartView()->isVisible() && !graph->chartView()->chart()->series().isEmpty();
  }));
  ASSERT_TRUE(test::settleLayouts());
  EXPECT_EQ(view->fieldTable()->grid()->accessibleName(), QStringLiteral("Field Manager Activity"));
  EXPECT_EQ(view->stageTable()->grid()->accessibleName(), QStringLiteral("Lot Stages"));
  EXPECT_EQ(view->marketGraph()->chartView()->accessibleName(), QStringLiteral("Weekly activity by market"));
  EXPECT_THAT(test::controlsWithoutAccessibleName(view.get()), ::testing::IsEmpty());

  // Every control a key can reach, in the order it is drawn: card by card, then top to bottom, left to right.
  const auto placeOf = [&](QWidget* w) {
    int card = 0;
    for (int i = 0; i < tiles().size(); ++i) {
      if (tiles()[i]->isAncestorOf(w)) card = i + 1;
    }
    const QPoint at = w->mapTo(view.get(), QPoint(0, 0));
    return std::tuple(card, at.y(), at.x());
  };
  QList<QWidget*> drawn;
  for (QWidget* w : view->findChildren<QWidget*>()) {
    if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisible() && w->isEnabled()) drawn << w;
  }
  std::stable_sort(drawn.begin(), drawn.end(), [&](QWidget* a, QWidget* b) { return placeOf(a) < placeOf(b); });
  ASSERT_GE(drawn.size(), 4);
  view->activateWindow();
  ASSERT_TRUE(test::waitForActive(view.get()));
  drawn.first()->setFocus(Qt::TabFocusReason);
  QList<QWidget*> walked;
  for (int i = 0; i < drawn.size(); ++i) {
    walked << QApplication::focusWidget();
    test::pressKey(Qt::Key_Tab);
  }
  const auto namesOf = [](const QList<QWidget*>& widgets) {
    QStringList list;
    for (const QWidget* w : widgets) list << (w ? w->accessibleName() + u'/' + w->objectName() : QStringLiteral("-"));
    return list;
  };
  EXPECT_EQ(namesOf(walked), namesOf(drawn));
  // A screen reader names each stop: no bare filler among them (the chart is read, not a stop).
  for (QWidget* w : walked) {
    QAccessibleInterface* told = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    ASSERT_NE(told, nullptr);
    EXPECT_NE(told->role(), QAccessible::Client) << namesOf({w}).join(u',').toStdString();
    EXPECT_FALSE(told->text(QAccessible::Name).isEmpty()) << namesOf({w}).join(u',').toStdString();
  }
}

// Leaving the page at any point of its filling frees it whole: no card is
// filled after it has gone, and what comes afterwards (the activity answer,
// the stage counts, the chart module) reaches nothing that went with it.
TEST_F(DashboardPageTest, LeavingBeforeTheCardsAreFilledFreesThePage) {
  addLot(QStringLiteral("a1"), 10, 100, FoundationStatus::inProgress);
  test::findOptionalModuleInTheBuild();  // looked for afresh: the module may come after the first page went
  for (const int turns : {0, 1, 2, 3}) {
    SCOPED_TRACE(turns);
    const auto answer = heldActivity(activityAnswer({QStringLiteral("Austin")}));
    openUnfilled();
    const auto filled = [&] {
      return int(view->fieldTable() != nullptr) + int(view->marketGraph() != nullptr) +
             int(view->stageTable() != nullptr) + int(view->reports() != nullptr);
    };
    ASSERT_TRUE(waitUntil([&] { return filled() >= turns; }));
    view->grab();
    // As the navigation lets a page go: hidden, deleted a turn later, the controller with it.
    QPointer<DashboardView> page = view.get();
    view->hide();
    view.release()->deleteLater();
    controller.reset();
    *answer = true;
    ASSERT_TRUE(waitUntil([&] { return page.isNull(); }));
    ASSERT_TRUE(waitUntil([&] { return activityRequests() == turns + 1; }));
    test::passAQuietSpell();
    EXPECT_FALSE(locator().contains<ActivityController>());
  }
}

}  // namespace
}  // namespace veltrix
