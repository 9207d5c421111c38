// The example page over a real route stack and desktop frame: the route
// makes the controller and hands it to the view, the page opens with its
// filter focused, its list is an item view, every control is named, and
// leaving the page deletes the controller. Page tests can start from here.

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "controllers/navigation_service.h"
#include "core/service_locator.h"
#include "example_page/example_controller.h"
#include "example_page/example_view.h"
#include "navigation/navigator_host.h"
#include "navigation/page_route.h"
#include "navigation/route_table.h"
#include "support/accessibility_check.h"
#include "support/test_support.h"
#include "support/user_input.h"
#include "widgets/theme.h"

namespace veltrix {
namespace {

QCoro::Task<QStringList> threeNames() { co_return QStringList{"Ann Lee", "Bob Hart", "Ana Cruz"}; }
QCoro::Task<QStringList> failingNames() {
  throw std::runtime_error("offline");
  co_return QStringList{};
}

class ExamplePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GlobalTheme::setThemeMode(ThemeMode::dark);
    GlobalTheme::applyToApplication();
    locator().add<ExampleNames>(names);
    RoutePages pages;
    // The example stands in for a real path of the route table.
    pages[QStringLiteral("/teams")] = pageWith<ExampleController, ExampleView>();
    navigation = &locator().emplace<NavigationService>(QStringLiteral("/lots"), makeRouteTable({}, std::move(pages)));
    host = std::make_unique<NavigatorHost>(*navigation);
    host->resize(1200, 800);
    host->show();
    // Focus moves only inside the active window.
    host->activateWindow();
    ASSERT_TRUE(test::waitForActive(host.get()));
  }
  void TearDown() override {
    host.reset();
    locator().clear();
  }
  ExampleView* view() const { return host->currentPage()->findChild<ExampleView*>(); }
  QStringList rows() const {
    QStringList out;
    auto* model = view()->list()->model();
    for (int i = 0; i < model->rowCount(); ++i) out << model->index(i, 0).data().toString();
    return out;
  }

  std::shared_ptr<ExampleNames> names = std::make_shared<ExampleNames>(ExampleNames{&threeNames});
  NavigationService* navigation = nullptr;
  std::unique_ptr<NavigatorHost> host;
};

TEST_F(ExamplePageTest, TheRouteMakesTheControllerFromItsEntryAndTheViewShowsIt) {
  navigation->push(QStringLiteral("/teams"), QStringLiteral("Crew"));
  // Registered under the route's argument as its tag.
  ASSERT_TRUE(locator().contains<ExampleController>(QStringLiteral("Crew")));
  ASSERT_NE(view(), nullptr);
  EXPECT_EQ(locator().get<ExampleController>(QStringLiteral("Crew")).title.get(), QStringLiteral("Crew"));
  ASSERT_TRUE(test::waitUntil([&] { return rows().size() == 3; }));
  // The page opens with its first input focused, not the frame's search field.
  EXPECT_EQ(host->focusWidget(), view()->filterField());
  EXPECT_THAT(test::controlsWithoutAccessibleName(host.get()), ::testing::IsEmpty());
}

TEST_F(ExamplePageTest, TypingFiltersTheRowsThroughTheController) {
  navigation->push(QStringLiteral("/teams"));
  ASSERT_TRUE(test::waitUntil([&] { return rows().size() == 3; }));
  QTest::keyClicks(view()->filterField(), QStringLiteral("an"));
  EXPECT_EQ(rows(), (QStringList{"Ann Lee", "Ana Cruz"}));
  EXPECT_EQ(locator().get<ExampleController>().filter.get(), QStringLiteral("an"));
}

TEST_F(ExamplePageTest, AFailedLoadShowsTheErrorLine) {
  names->load = &failingNames;
  navigation->push(QStringLiteral("/teams"));
  ASSERT_TRUE(test::waitUntil([&] { return view()->errorLabel()->isVisible(); }));
  EXPECT_EQ(view()->errorLabel()->text(), QStringLiteral("The names could not be loaded."));
  EXPECT_TRUE(rows().isEmpty());
}

TEST_F(ExamplePageTest, AControllerTakesTheServicesItIsHanded) {
  ExampleNames own{&failingNames};
  LeRouteState entry;
  const auto controller = std::make_shared<ExampleController>(entry, ExampleServices{own});
  test::runTask(controller->load());
  // The registered names would load; the handed ones fail.
  EXPECT_EQ(controller->errorText.get(), QStringLiteral("The names could not be loaded."));
  EXPECT_TRUE(controller->shown.get().isEmpty());
}

TEST_F(ExamplePageTest, LeavingThePageDeletesTheControllerAndReturningMakesANewOne) {
  navigation->push(QStringLiteral("/teams"));
  ASSERT_TRUE(test::waitUntil([&] { return rows().size() == 3; }));
  QTest::keyClicks(view()->filterField(), QStringLiteral("bob"));
  navigation->back();
  EXPECT_FALSE(locator().contains<ExampleController>());
  navigation->forward();
  ASSERT_TRUE(locator().contains<ExampleController>());
  EXPECT_TRUE(locator().get<ExampleController>().filter.get().isEmpty());
  EXPECT_TRUE(test::waitUntil([&] { return rows().size() == 3; }));
}

// A child of the page that reaches the page's controller while it is
// destroyed, as a field that ends its watch of the controller does.
class ControllerReader : public QWidget {
 public:
  ControllerReader(std::weak_ptr<ExampleController> controller, bool& foundIt, QWidget* parent)
      : QWidget(parent), controller_(std::move(controller)), foundIt_(foundIt) {}
  ~ControllerReader() override { foundIt_ = !controller_.expired(); }

 private:
  std::weak_ptr<ExampleController> controller_;
  bool& foundIt_;
};

TEST_F(ExamplePageTest, TheControllerOutlivesEveryChildOfItsPage) {
  navigation->push(QStringLiteral("/teams"));
  bool found = false;
  new ControllerReader(locator().findShared<ExampleController>(), found, view());
  QPointer<QWidget> page = host->currentPage();
  navigation->push(QStringLiteral("/lots"));
  // The route removed it; the page, deleted later, still holds it.
  EXPECT_FALSE(locator().contains<ExampleController>());
  ASSERT_TRUE(test::waitUntil([&] { return page.isNull(); }));
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace veltrix
