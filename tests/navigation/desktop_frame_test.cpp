// The rail, the desktop frame and the route table over a real route stack.

#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "controllers/attachment_service.h"
#include "controllers/navigation_controller.h"
#include "controllers/navigation_service.h"
#include "core/service_locator.h"
#include "harness/test_support.h"
#include "navigation/navigation_builder.h"
#include "navigation/navigator_host.h"
#include "navigation/route_table.h"

namespace veltrix {
namespace {

QStringList labels(const QList<NavItem>& items) {
  QStringList out;
  for (const auto& item : items) out.append(item.label);
  return out;
}

TEST(RailDestinations, FollowRolesUserTypeAndWindowSize) {
  struct Case {
    const char* name;
    RailAudience audience;
    QStringList expected;
  };
  const Case cases[] = {
      {"global admin",
       {true, true, false, false},
       {"Dashboard", "Divisions", "Markets", "Builders", "Communities", "Lots", "Lot Import", "Tasks", "Users",
        "Teams", "Crawlers"}},
      {"external user", {false, false, true, false}, {"Builders", "Communities", "Lots", "Lot Import"}},
      {"division admin on a phone",
       {false, true, false, true},
       {"Divisions", "Builders", "Communities", "Lots", "Lot Import", "Users", "Teams"}},
      {"external admin", {false, true, true, false}, {"Divisions", "Builders", "Communities", "Lots", "Lot Import"}},
  };
  for (const auto& c : cases) EXPECT_EQ(labels(railDestinations(c.audience)), c.expected) << c.name;
}

TEST(RailDestinations, SelectionFollowsTheCurrentPath) {
  const auto all = railDestinations({true, true, false, false});
  const auto indexOf = [&](const char* label) { return static_cast<int>(labels(all).indexOf(QString::fromUtf8(label))); };
  EXPECT_EQ(selectedDestination(all, QStringLiteral("/lots/detail")), indexOf("Lots"));
  EXPECT_EQ(selectedDestination(all, QStringLiteral("/accounts/detail")), indexOf("Builders"));
  EXPECT_EQ(selectedDestination(all, QStringLiteral("/settings")), std::nullopt);
  EXPECT_EQ(selectedDestination(all, QStringLiteral("/job-site-trigger")), std::nullopt);
}

class DesktopFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller = &locator().emplace<NavigationController>();
    controller->audience = [this] { return audience; };
    controller->onRailNavigation = [this] { ++syncs; };
    navigation = &locator().emplace<NavigationService>(QStringLiteral("/lots"),
                                                       makeRouteTable([this] { return audience; }));
    host = std::make_unique<NavigatorHost>(*navigation);
    host->resize(1280, 800);
    host->show();
  }
  void TearDown() override {
    host.reset();
    locator().clear();
  }
  BuildDesktop* frame() const { return host->currentPage()->findChild<BuildDesktop*>(); }
  BuildDesktop* frameOf(QWidget* page) const {
    auto* asFrame = qobject_cast<BuildDesktop*>(page);
    return asFrame ? asFrame : page->findChild<BuildDesktop*>();
  }
  QToolButton* railButton(const QString& path) const {
    return frameOf(host->currentPage())->rail()->findChild<QToolButton*>(QStringLiteral("rail:") + path);
  }

  RailAudience audience{false, false, false, false};
  NavigationController* controller = nullptr;
  NavigationService* navigation = nullptr;
  std::unique_ptr<NavigatorHost> host;
  int syncs = 0;
};

TEST_F(DesktopFrameTest, FramedPagesSitInTheDesktopFrameAndSignInDoesNot) {
  ASSERT_NE(frameOf(host->currentPage()), nullptr);
  navigation->go(QStringLiteral("/login"));
  EXPECT_EQ(frameOf(host->currentPage()), nullptr);
  EXPECT_TRUE(isFramedPath(QStringLiteral("/settings")));
  EXPECT_FALSE(isFramedPath(QStringLiteral("/register")));
  EXPECT_EQ(makeRouteTable({}).size(), 20u);
}

TEST(RouteTable, PagesPlugInWithTheirControllersAndFraming) {
  int created = 0;
  int disposed = 0;
  RoutePages pages;
  pages[QStringLiteral("/login")] = {[](LeRouteState&) { return new QLabel(QStringLiteral("sign in")); },
                                     [&](LeRouteState&) { ++created; }, [&](LeRouteState&) { ++disposed; }};
  pages[QStringLiteral("/teams")] = {[](LeRouteState&) { return new QLabel(QStringLiteral("teams")); }, {}, {}};
  {
    NavigationService navigation(QStringLiteral("/login"), makeRouteTable({}, pages));
    EXPECT_EQ(created, 1);
    ASSERT_EQ(navigation.pages().size(), 1);
    EXPECT_NE(qobject_cast<QLabel*>(navigation.pages().front()), nullptr);
    navigation.go(QStringLiteral("/teams"));
    EXPECT_EQ(disposed, 1);
    auto* frame = qobject_cast<BuildDesktop*>(navigation.pages().front());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(frame->page())->text(), QStringLiteral("teams"));
  }
  pages[QStringLiteral("/nowhere")] = {};
  EXPECT_THROW(makeRouteTable({}, pages), std::logic_error);
}

TEST(UserMenu, InitialsAndNameOfTheUserLine) {
  EXPECT_EQ(userInitials(QStringLiteral("Ann"), QStringLiteral("Lee")), QStringLiteral("AL"));
  EXPECT_EQ(userInitials(QString(), QStringLiteral("Lee")), QStringLiteral("L"));
  EXPECT_EQ(menuUserName(QStringLiteral("aNN.lee")), QStringLiteral("Ann.lee"));
  EXPECT_EQ(menuUserName(QString()), QString());
}

TEST(RailStatus, DownloadProgressOrTheDiskSpaceWarning) {
  auto& attachments = locator().emplace<AttachmentService>();
  RailStatusLine line;
  EXPECT_FALSE(line.isVisibleTo(nullptr));  // nothing counted yet
  attachments.downloadPhase.set(QStringLiteral("Thumbnails"));
  attachments.downloadTotal.set(3);
  EXPECT_EQ(line.text(), QStringLiteral("Loading Thumbnails"));
  EXPECT_EQ(line.progress(), std::nullopt);  // indeterminate below five
  attachments.downloadTotal.set(10);
  attachments.downloadDone.set(4);
  EXPECT_DOUBLE_EQ(line.progress().value_or(-1), 0.4);
  attachments.downloadPhase.set(QString());
  EXPECT_EQ(line.text(), QStringLiteral("Loading"));

  attachments.hasEnoughDiskSpace.set(false);
  EXPECT_TRUE(line.showsWarning());
  EXPECT_EQ(line.text(), QStringLiteral("Low disk space"));
  EXPECT_EQ(line.warningColor(), QColor::fromRgba(0xFFF8A939));
  attachments.aboveCriticalDiskSpace.set(false);
  EXPECT_EQ(line.warningColor(), QColor::fromRgba(0xFFF9534E));
  locator().clear();
}

TEST_F(DesktopFrameTest, ArrowsFollowTheHistory) {
  BuildDesktop* first = frameOf(host->currentPage());
  EXPECT_FALSE(first->backButton()->isEnabled());
  EXPECT_FALSE(first->forwardButton()->isEnabled());
  QTest::mouseClick(railButton(QStringLiteral("/accounts")), Qt::LeftButton);
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/accounts"));
  EXPECT_EQ(syncs, 1);
  BuildDesktop* second = frameOf(host->currentPage());
  EXPECT_TRUE(second->backButton()->isEnabled());
  QTest::mouseClick(second->backButton(), Qt::LeftButton);
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/lots"));
  EXPECT_TRUE(frameOf(host->currentPage())->forwardButton()->isEnabled());
  QTest::mouseClick(frameOf(host->currentPage())->forwardButton(), Qt::LeftButton);
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/accounts"));
}

TEST_F(DesktopFrameTest, TheRailMarksTheCurrentDestination) {
  EXPECT_TRUE(railButton(QStringLiteral("/lots"))->isChecked());
  EXPECT_FALSE(railButton(QStringLiteral("/accounts"))->isChecked());
  navigation->push(QStringLiteral("/lots/detail"), QStringLiteral("L-1"));
  EXPECT_TRUE(railButton(QStringLiteral("/lots"))->isChecked());
}

TEST_F(DesktopFrameTest, CrawlerBadgeShowsThePendingCount) {
  audience = {true, true, false, false};
  controller->changes.set(1);
  QToolButton* crawlers = railButton(QStringLiteral("/crawlers"));
  ASSERT_NE(crawlers, nullptr);
  EXPECT_EQ(crawlers->findChild<QLabel*>(QStringLiteral("crawlerBadge")), nullptr);
  controller->pendingCrawlerCount.set(3);
  crawlers = railButton(QStringLiteral("/crawlers"));
  auto* badge = crawlers->findChild<QLabel*>(QStringLiteral("crawlerBadge"));
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->text(), QStringLiteral("3"));
}

TEST_F(DesktopFrameTest, AdministrativeRoutesCheckTheRoles) {
  navigation->push(QStringLiteral("/market"));
  navigation->push(QStringLiteral("/users"));
  navigation->push(QStringLiteral("/crawlers"));
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/lots"));
  audience = {true, true, false, false};
  navigation->push(QStringLiteral("/market"));
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/market"));
}

TEST_F(DesktopFrameTest, MenuButtonNarrowsAndWidensTheRail) {
  test::runTask(controller->menuToggle());
  EXPECT_FALSE(controller->isExtended.get());
  EXPECT_FALSE(controller->showExtendedContent.get());
  EXPECT_EQ(railButton(QStringLiteral("/lots"))->toolButtonStyle(), Qt::ToolButtonIconOnly);
  test::runTask(controller->menuToggle());
  EXPECT_TRUE(controller->isExtended.get());
  EXPECT_TRUE(controller->showExtendedContent.get());
  EXPECT_EQ(railButton(QStringLiteral("/lots"))->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

TEST_F(DesktopFrameTest, TheMouseBackButtonStepsBackAndNeverLeavesTheFirstPage) {
  navigation->push(QStringLiteral("/community"));
  QWidget* page = host->currentPage();
  QTest::mouseClick(page, Qt::BackButton);
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/lots"));
  QTest::mouseClick(host->currentPage(), Qt::BackButton);
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/lots"));
  EXPECT_TRUE(host->isVisible());
}

}  // namespace
}  // namespace veltrix
