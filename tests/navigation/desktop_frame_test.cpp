// The rail, the desktop frame and the route table over a real route stack.

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "controllers/attachment_service.h"
#include "controllers/navigation_controller.h"
#include "controllers/navigation_service.h"
#include "core/clock.h"
#include "core/disk_full.h"
#include "core/service_locator.h"
#include "navigation/action_buttons.h"
#include "navigation/build_desktop.h"
#include "navigation/nav_rail.h"
#include "navigation/navigator_host.h"
#include "navigation/rail_status_line.h"
#include "navigation/route_table.h"
#include "navigation/upload_popover.h"
#include "navigation/upload_status_indicator.h"
#include "support/accessibility_check.h"
#include "support/test_support.h"
#include "support/user_input.h"
#include "widgets/animations.h"
#include "widgets/screen.h"
#include "widgets/theme.h"

namespace veltrix {
namespace {

// Keeps the order of the items, so a comparison of the returned list checks the order of the rail
// as well as its contents.
QStringList labels(const QList<NavItem>& items) {
  QStringList out;
  for (const auto& item : items) out.append(item.label);
  return out;
}

// Each case pairs an audience with the full list of labels in rail order. The braces fill
// RailAudience in declaration order; going by the case names, the third flag marks an external
// user and the fourth a phone.
TEST(RailDestinations, FollowRolesUserTypeAndWindowSize) {
  struct Case {
    const char* name;
    RailAudience audience;
    QStringList expected;
  };
  // The rows differ in few flags so that a failure points at one rule. The external admin, for
  // example, has the division admin's flag plus the external one, and loses Users and Teams
  // compared with the division admin on a phone.
  const Case cases[] = {
      {"global admin",
       {true, true, false, false},
       {"Dashboard", "Divisions", "Markets", "Builders", "Communities", "Lots", "Lot Import", "Tasks", "Users", "Teams",
        "Crawlers"}},
      {"external user", {false, false, true, false}, {"Builders", "Communities", "Lots", "Lot Import"}},
      {"division admin on a phone",
       {false, true, false, true},
       {"Divisions", "Builders", "Communities", "Lots", "Lot Import", "Users", "Teams"}},
      {"external admin", {false, true, true, false}, {"Divisions", "Builders", "Communities", "Lots", "Lot Import"}},
  };
  // Streams the case name because the loop runs in a single test and a bare mismatch would not
  // tell which audience failed.
  for (const auto& c : cases) EXPECT_EQ(labels(railDestinations(c.audience)), c.expected) << c.name;
}

// Expected indexes are looked up by label instead of being written as numbers. With the global
// admin's rail "Lots" is at index 5 and "Builders" at 3, and a new destination above them moves
// both sides of the comparison together.
TEST(RailDestinations, SelectionFollowsTheCurrentPath) {
  const auto all = railDestinations({true, true, false, false});
  const auto indexOf = [&](const char* label) {
    return static_cast<int>(labels(all).indexOf(QString::fromUtf8(label)));
  };
  // A detail path selects the destination it belongs to. The second check shows that the match
  // goes by path and not by label: "/accounts/detail" belongs to the entry labelled "Builders".
  EXPECT_EQ(selectedDestination(all, QStringLiteral("/lots/detail")), indexOf("Lots"));
  EXPECT_EQ(selectedDestination(all, QStringLiteral("/accounts/detail")), indexOf("Builders"));
  // A path with no rail entry yields nullopt, so no destination is marked, instead of falling back
  // to the first one.
  EXPECT_EQ(selectedDestination(all, QStringLiteral("/settings")), std::nullopt);
  EXPECT_EQ(selectedDestination(all, QStringLiteral("/job-site-trigger")), std::nullopt);
}

// Runs a real navigation service and host in an active window, starting on "/lots". The locator
// owns the controller and the navigation service while the fixture owns the host. Tests steer what
// the user may see through the audience member, which the controller and the route table both read
// through lambdas, and look widgets up through the helpers because the current page changes with
// navigation.
class DesktopFrameTest : public ::testing::Test {
 protected:
  // The navigation service has to exist before the host, which is constructed on a reference to
  // it. The theme is application-wide state, so it is set again for each test instead of being
  // carried over from the previous one.
  void SetUp() override {
    GlobalTheme::setThemeMode(ThemeMode::dark);
    GlobalTheme::applyToApplication();
    controller = &locator().emplace<NavigationController>();
    // Reads the member at the time of the call, so a test can assign a new audience after SetUp. A
    // rail that is already built shows the change after controller->changes is set; the route
    // guards ask again on a push.
    controller->audience = [this] { return audience; };
    controller->onRailNavigation = [this] { ++syncs; };
    // "/lots" is the bottom of the history. Tests that go back or are refused a route expect to be
    // on this path.
    navigation =
        &locator().emplace<NavigationService>(QStringLiteral("/lots"), makeRouteTable([this] { return audience; }));
    host = std::make_unique<NavigatorHost>(*navigation);
    // At this height the window does not count as a phone; the test that crosses the phone height
    // keeps the width and shrinks only the height.
    host->resize(1280, 800);
    host->show();
    // Focus moves only inside the active window.
    host->activateWindow();
    // A fatal failure here skips the test body, where the focus checks would otherwise fail for an
    // unrelated reason.
    ASSERT_TRUE(test::waitForActive(host.get()));
  }
  // The order matters: the host refers to the navigation service, so it goes before the locator is
  // cleared. The root window is reset first because a test may have pointed it at this host, and
  // the pointer would outlive the window.
  void TearDown() override {
    setRootWindow(nullptr);
    host.reset();
    locator().clear();
  }
  // Accepts a page that is itself the frame or one that contains it, and returns nullptr for a
  // page without a frame, such as sign-in. The page must not be null, since its children are
  // searched when the cast fails.
  BuildDesktop* frameOf(QWidget* page) const {
    auto* asFrame = qobject_cast<BuildDesktop*>(page);
    return asFrame ? asFrame : page->findChild<BuildDesktop*>();
  }
  // Looks the frame up anew on each call. A pointer kept from before a navigation may belong to a
  // page that is no longer current.
  BuildDesktop* frame() const { return frameOf(host->currentPage()); }
  // A page's frame in the active window, its upload indicator shown for the
  // counts `set` gives the store; nullptr when the indicator is not there.
  UploadStatusIndicator* shownUploadIndicator(const std::function<void(AttachmentService&)>& set) {
    // The store is registered before the push, so it is in place when the new page is built. The
    // counts are set afterwards, so the indicator has to react to a change and not just read its
    // starting values.
    auto& store = locator().emplace<AttachmentService>();
    navigation->push(QStringLiteral("/community"));
    auto* indicator = frame()->findChild<UploadStatusIndicator*>();
    if (!indicator) return nullptr;
    set(store);
    // Jumps to the end of the appearance animation, so the caller works with an indicator in its
    // final state.
    finishAnimations(indicator);
    return test::showActive(host.get()) ? indicator : nullptr;
  }
  // Rail entries are found by object name, "rail:" plus the path, for instance "rail:/lots". The
  // result is nullptr when the current audience has no such entry, which some tests check on
  // purpose. The current page must have a frame.
  QToolButton* railButton(const QString& path) const {
    return frameOf(host->currentPage())->rail()->findChild<QToolButton*>(QStringLiteral("rail:") + path);
  }

  // With all four flags false this is an ordinary internal user on a desktop window, without
  // access to the administrative routes.
  RailAudience audience{false, false, false, false};
  NavigationController* controller = nullptr;
  NavigationService* navigation = nullptr;
  std::unique_ptr<NavigatorHost> host;
  // Counts the calls of onRailNavigation, so a test can tell that one rail click reported exactly
  // one navigation.
  int syncs = 0;
};

TEST_F(DesktopFrameTest, FramedPagesSitInTheDesktopFrameAndSignInDoesNot) {
  ASSERT_NE(frameOf(host->currentPage()), nullptr);
  navigation->go(QStringLiteral("/login"));
  EXPECT_EQ(frameOf(host->currentPage()), nullptr);
  EXPECT_TRUE(isFramedPath(QStringLiteral("/settings")));
  EXPECT_FALSE(isFramedPath(QStringLiteral("/register")));
  // Only the number of rows is of interest here, so the table is built without an audience
  // function.
  EXPECT_EQ(makeRouteTable({}).size(), 20u)
      << "every row of src/controllers/route_rules.cpp is a route: a new row raises this count (docs/page_shape.md)";
}

// Follows a plugged-in page through its life: its controller hook runs when the route opens, its
// dispose hook when the route leaves the stack, and the frame is added around the page only for a
// framed path.
TEST(RouteTable, PagesPlugInWithTheirControllersAndFraming) {
  int created = 0;
  int disposed = 0;
  RoutePages pages;
  // The entry holds the page builder, the hook run on opening and the hook run on disposal. The
  // hooks capture the counters by reference, so the counters are declared before the navigation
  // service that calls them.
  pages[QStringLiteral("/login")] = {[](LeRouteState&) { return new QLabel(QStringLiteral("sign in")); },
                                     [&](LeRouteState&) { ++created; }, [&](LeRouteState&) { ++disposed; }};
  // Empty hooks are allowed; a page may come without a controller.
  pages[QStringLiteral("/teams")] = {[](LeRouteState&) { return new QLabel(QStringLiteral("teams")); }, {}, {}};
  {
    NavigationService navigation(QStringLiteral("/login"), makeRouteTable({}, pages));
    EXPECT_EQ(created, 1);
    ASSERT_EQ(navigation.pages().size(), 1);
    // "/login" is not a framed path, so the page on the stack is the bare label that the builder
    // returned.
    EXPECT_NE(qobject_cast<QLabel*>(navigation.pages().front()), nullptr);
    // go replaces the stack instead of adding to it, which is why the sign-in route is disposed at
    // once and its counter becomes 1.
    navigation.go(QStringLiteral("/teams"));
    EXPECT_EQ(disposed, 1);
    auto* frame = qobject_cast<BuildDesktop*>(navigation.pages().front());
    ASSERT_NE(frame, nullptr);
    // For a framed path the stack holds the frame, and the builder's label is reached through
    // page().
    EXPECT_EQ(qobject_cast<QLabel*>(frame->page())->text(), QStringLiteral("teams"));
  }
  // Pages can only be plugged in for paths that have a route. An entry for an unknown path throws,
  // even an empty one, so a mistyped path shows up when the table is built.
  pages[QStringLiteral("/nowhere")] = {};
  EXPECT_THROW(makeRouteTable({}, pages), std::logic_error);
}

TEST(UserMenu, InitialsAndNameOfTheUserLine) {
  // A missing first name is left out and gives a single letter, without a placeholder or a space.
  EXPECT_EQ(userInitials(QStringLiteral("Ann"), QStringLiteral("Lee")), QStringLiteral("AL"));
  EXPECT_EQ(userInitials(QString(), QStringLiteral("Lee")), QStringLiteral("L"));
  // The first letter is raised and the rest lowered over the whole string, so the part after the
  // dot stays lower case: "aNN.lee" becomes "Ann.lee". An empty name stays empty.
  EXPECT_EQ(menuUserName(QStringLiteral("aNN.lee")), QStringLiteral("Ann.lee"));
  EXPECT_EQ(menuUserName(QString()), QString());
}

// Runs without the fixture, so it registers its own store and clears the locator itself at the
// end. The line is created once and must follow the later changes of the store's values.
TEST(RailStatus, DownloadProgressOrTheDiskSpaceWarning) {
  auto& attachments = locator().emplace<AttachmentService>();
  RailStatusLine line;
  EXPECT_FALSE(line.isVisibleTo(nullptr));  // nothing counted yet
  attachments.downloadPhase.set(QStringLiteral("Thumbnails"));
  attachments.downloadTotal.set(3);
  EXPECT_EQ(line.text(), QStringLiteral("Loading Thumbnails"));
  EXPECT_EQ(line.progress(), std::nullopt);  // indeterminate below five
  // From five items on there is a fraction: 4 of 10 gives 0.4. The -1 stands in for a missing
  // value and turns it into a failed comparison instead of an access to an empty optional.
  attachments.downloadTotal.set(10);
  attachments.downloadDone.set(4);
  EXPECT_DOUBLE_EQ(line.progress().value_or(-1), 0.4);
  // Without a phase name the text is the plain word, with no trailing space.
  attachments.downloadPhase.set(QString());
  EXPECT_EQ(line.text(), QStringLiteral("Loading"));

  // The download counts are still 4 of 10 at this point, so this also shows that the disk warning
  // takes precedence over the progress text.
  attachments.hasEnoughDiskSpace.set(false);
  EXPECT_TRUE(line.showsWarning());
  EXPECT_EQ(line.text(), QStringLiteral("Low disk space"));
  EXPECT_EQ(line.warningColor(), QColor::fromRgba(0xFFF8A939));
  // Falling below the critical level changes the warning's colour from amber to red.
  attachments.aboveCriticalDiskSpace.set(false);
  EXPECT_EQ(line.warningColor(), QColor::fromRgba(0xFFF9534E));
  locator().clear();
}

// A full disk that the work keeps finding stays said in the rail, in red
// with what to do about it, long after its notice has gone, and the line
// goes back to what it showed once every such work wrote again.
TEST(RailStatus, AFullDiskStaysSaidUntilTheWorkWritesAgain) {
  // A clock moved by hand lets the test cover many minutes without waiting. It becomes the current
  // clock before the first notice is posted, so the notices are timed by it from the start.
  auto clock = std::make_shared<ManualClock>(0, 1'000'000'000);
  Clock::setCurrent(clock);
  auto& attachments = locator().emplace<AttachmentService>();
  RailStatusLine line;
  auto& notices = DiskFullNotices::instance();
  // Wraps the error directly, since notices take an exception pointer and nothing needs to be
  // thrown here.
  const auto full = std::make_exception_ptr(DiskFullError("no room"));
  notices.post(QStringLiteral("Sync"), full);
  for (int attempt = 0; attempt < 3; ++attempt) {
    clock->advanceMillis(6 * 60 * 1000);
    notices.post(QStringLiteral("Sync"), full);
    EXPECT_TRUE(line.showsWarning()) << attempt;
    EXPECT_EQ(line.text(), QStringLiteral("Disk full")) << attempt;
    EXPECT_EQ(line.warningColor(), QColor::fromRgba(0xFFF9534E));
    auto* text = line.findChild<QLabel*>(QStringLiteral("railStatusText"));
    // The visible text stays short for the narrow rail; the advice on what to do is carried by the
    // label's accessible description.
    EXPECT_EQ(text->accessibleDescription(), QString::fromUtf8(kDiskFullMessage));
  }
  // Low space as well: the full disk comes first, and low space shows once it has room.
  attachments.hasEnoughDiskSpace.set(false);
  EXPECT_EQ(line.text(), QStringLiteral("Disk full"));
  // Recovery is reported under the same name the failures were posted with. "Sync" is the only
  // failing work here, so this one call ends the full-disk state and uncovers the low-space
  // warning beneath it.
  notices.recovered(QStringLiteral("Sync"));
  EXPECT_EQ(line.text(), QStringLiteral("Low disk space"));
  attachments.hasEnoughDiskSpace.set(true);
  EXPECT_FALSE(line.showsWarning());
  locator().clear();
  // The current clock is global, so the manual one is taken away again before other tests read the
  // time.
  Clock::setCurrent(nullptr);
}

TEST_F(DesktopFrameTest, ArrowsFollowTheHistory) {
  // The first page has nothing behind or ahead of it, so both arrows are disabled.
  BuildDesktop* first = frameOf(host->currentPage());
  EXPECT_FALSE(first->backButton()->isEnabled());
  EXPECT_FALSE(first->forwardButton()->isEnabled());
  // A click on the rail both navigates and calls onRailNavigation, which is why the counter stands
  // at 1 afterwards.
  QTest::mouseClick(railButton(QStringLiteral("/accounts")), Qt::LeftButton);
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/accounts"));
  EXPECT_EQ(syncs, 1);
  // The frame is fetched again after navigating, because the arrows to check are those of the page
  // now shown.
  BuildDesktop* second = frameOf(host->currentPage());
  EXPECT_TRUE(second->backButton()->isEnabled());
  QTest::mouseClick(second->backButton(), Qt::LeftButton);
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/lots"));
  // Going back keeps the page that was left as forward history; a forward click opens "/accounts"
  // again.
  EXPECT_TRUE(frameOf(host->currentPage())->forwardButton()->isEnabled());
  QTest::mouseClick(frameOf(host->currentPage())->forwardButton(), Qt::LeftButton);
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/accounts"));
}

TEST_F(DesktopFrameTest, TheRailMarksTheCurrentDestination) {
  EXPECT_TRUE(railButton(QStringLiteral("/lots"))->isChecked());
  EXPECT_FALSE(railButton(QStringLiteral("/accounts"))->isChecked());
  // The detail page has no rail entry of its own, so the entry of its parent stays marked.
  navigation->push(QStringLiteral("/lots/detail"), QStringLiteral("L-1"));
  EXPECT_TRUE(railButton(QStringLiteral("/lots"))->isChecked());
}

TEST_F(DesktopFrameTest, CrawlerBadgeShowsThePendingCount) {
  audience = {true, true, false, false};
  // Assigning the audience alone notifies nobody. Setting changes makes the rail read the audience
  // again and add the Crawlers entry.
  controller->changes.set(1);
  QToolButton* crawlers = railButton(QStringLiteral("/crawlers"));
  ASSERT_NE(crawlers, nullptr);
  // With nothing pending the badge label does not exist at all, as opposed to showing a zero.
  EXPECT_EQ(crawlers->findChild<QLabel*>(QStringLiteral("crawlerBadge")), nullptr);
  controller->pendingCrawlerCount.set(3);
  // The button is looked up again after the count changes, so the check reads the entry now on the
  // rail and not one from before the update.
  crawlers = railButton(QStringLiteral("/crawlers"));
  auto* badge = crawlers->findChild<QLabel*>(QStringLiteral("crawlerBadge"));
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->text(), QStringLiteral("3"));
}

TEST_F(DesktopFrameTest, AdministrativeRoutesCheckTheRoles) {
  // All three pushes are refused for an ordinary user, and a refused push leaves the history
  // alone, so the path is still the starting one.
  navigation->push(QStringLiteral("/market"));
  navigation->push(QStringLiteral("/users"));
  navigation->push(QStringLiteral("/crawlers"));
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/lots"));
  // No change notice is needed here, unlike for the rail: the guard calls the audience function
  // when the push happens.
  audience = {true, true, false, false};
  navigation->push(QStringLiteral("/market"));
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/market"));
}

TEST_F(DesktopFrameTest, MenuButtonNarrowsAndWidensTheRail) {
  // The toggle is a task, so it is run to its end before the two flags are read. The rail starts
  // extended, which makes the first toggle the narrowing one.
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
  // On the first page there is no history left, so the click must change neither the path nor the
  // visibility of the window.
  QTest::mouseClick(host->currentPage(), Qt::BackButton);
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/lots"));
  EXPECT_TRUE(host->isVisible());
}

TEST_F(DesktopFrameTest, TheRailAndItsClicksFollowTheWindowCrossingThePhoneHeight) {
  // The audience follows the window's size class, as the shell's does.
  setRootWindow(host.get());
  // Replaces the fixture's function with one that works out isPhone at each call, so the same user
  // gets another rail once the window has shrunk.
  controller->audience = [this] {
    RailAudience current = audience;
    current.isPhone = Screen::isPhone();
    return current;
  };
  // Adding one to the current value makes sure that it really differs, so the rail is rebuilt with
  // the function just installed.
  controller->changes.set(controller->changes.get() + 1);
  ASSERT_NE(railButton(QStringLiteral("/dashboard")), nullptr);
  // Only the height changes, and changes is not touched: the resize alone has to rebuild the rail.
  // Dashboard was there for this same user a moment ago, so its absence comes from the phone size
  // and not from a missing role.
  host->resize(1280, 470);
  EXPECT_EQ(railButton(QStringLiteral("/dashboard")), nullptr);
  QStringList shown;
  for (QToolButton* button : frame()->rail()->destinationButtons()) shown << button->text();
  EXPECT_EQ(shown, (QStringList{"Builders", "Communities", "Lots", "Lot Import", "Teams"}));
  // The clicks show that the rebuilt entries are connected and that their routes open for the
  // phone audience as well.
  QTest::mouseClick(railButton(QStringLiteral("/accounts")), Qt::LeftButton);
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/accounts"));
  QTest::mouseClick(railButton(QStringLiteral("/community")), Qt::LeftButton);
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/community"));
}

// Compares two readings of the same rules, the entries the rail offers and the routes the guards
// let through, for five audiences and each rule that has a place on the rail.
TEST_F(DesktopFrameTest, TheGuardsRefuseExactlyWhatTheRailHides) {
  const RailAudience audiences[] = {{true, true, false, false},
                                    {false, true, false, false},
                                    {false, false, false, false},
                                    {false, false, true, false},
                                    {false, true, true, false}};
  QStringList refused;
  navigation->onRefused = [&refused](const QString& path) { refused << path; };
  for (const RailAudience& who : audiences) {
    audience = who;
    QStringList onRail;
    for (const NavItem& item : railDestinations(who)) onRail << item.path;
    for (const RouteRule& rule : routeRules()) {
      // A rule without a rail order has no entry to compare with, so it is skipped.
      if (!rule.railOrder) continue;
      const QString path = QString::fromUtf8(rule.path);
      // Starting over from "/lots" keeps one rule's result from leaking into the next. The list is
      // cleared after this step so that it holds only refusals caused by the push.
      navigation->go(QStringLiteral("/lots"));
      refused.clear();
      navigation->push(path);
      // A refused push leaves the path at "/lots". For an ordinary user "/users" gives opened
      // false and a refusal naming "/users"; "/accounts" gives opened true and no refusal. "/lots"
      // itself counts as opened in any case, being the starting point.
      const bool opened = navigation->currentPath() == path;
      EXPECT_EQ(opened, onRail.contains(path)) << path.toStdString() << " external " << who.isExternal;
      EXPECT_EQ(refused.contains(path), !opened && path != QStringLiteral("/lots")) << path.toStdString();
    }
  }
  // The message names the destination by its label and not by its path.
  EXPECT_EQ(refusedRouteMessage(QStringLiteral("/teams")), QStringLiteral("You do not have access to Teams."));
}

TEST_F(DesktopFrameTest, HistoryAndSearchKeysWorkAnywhereOnThePage) {
  navigation->push(QStringLiteral("/community"));
  QTest::keyClick(host->currentPage(), Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/lots"));
  QTest::keyClick(host->currentPage(), Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/community"));
  QTest::mouseClick(host->currentPage(), Qt::BackButton);
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/lots"));
  QTest::mouseClick(host->currentPage(), Qt::ForwardButton);
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/community"));
  auto* search = host->currentPage()->findChild<QLineEdit*>(QStringLiteral("searchField"));
  ASSERT_NE(search, nullptr);
  // The key goes to a rail button, outside the search field's surroundings, to show that the
  // shortcut holds for the frame as a whole.
  QTest::keyClick(railButton(QStringLiteral("/lots")), Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(host->focusWidget(), search);
}

TEST_F(DesktopFrameTest, TheRailIsUsableByKeyboardAndSaysWhichEntryIsCurrent) {
  QToolButton* lots = railButton(QStringLiteral("/lots"));
  EXPECT_EQ(lots->accessibleDescription(), QStringLiteral("Current page"));
  EXPECT_TRUE(railButton(QStringLiteral("/accounts"))->accessibleDescription().isEmpty());
  EXPECT_NE(lots->focusPolicy() & Qt::TabFocus, 0);
  // The arrow keys move the focus between entries without navigating. That is why the lots pointer
  // is still good after Down and Up, and why the path changes only once Return is pressed.
  lots->setFocus();
  QTest::keyClick(lots, Qt::Key_Down);
  QWidget* next = host->focusWidget();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->objectName(), QStringLiteral("rail:/import"));
  QTest::keyClick(next, Qt::Key_Up);
  EXPECT_EQ(host->focusWidget(), lots);
  QTest::keyClick(lots, Qt::Key_Down);
  QTest::keyClick(host->focusWidget(), Qt::Key_Return);
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/import"));
}

// The next widget Tab reaches.
QWidget* nextTabStop(QWidget* from) {
  // The focus chain is a ring, so the walk ends when it comes back to its start. Widgets that Tab
  // would pass over are skipped: those without Tab focus, hidden ones and disabled ones.
  for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) return w;
  }
  // Reached when no other widget can take the focus by Tab.
  return nullptr;
}

TEST_F(DesktopFrameTest, TabGoesDownTheRailInTheOrderItShows) {
  // Also after a navigation, which builds the rail anew.
  for (const char* path : {"/lots", "/community"}) {
    navigation->push(QString::fromUtf8(path));
    // Lets pending layout work run first, since the entries are about to be ordered by their
    // position on the screen.
    QApplication::processEvents();
    QList<QToolButton*> entries;
    for (QToolButton* b : frame()->findChildren<QToolButton*>()) {
      if (b->objectName().startsWith(QStringLiteral("rail:")) && b->isVisible()) entries.append(b);
    }
    // findChildren returns the buttons in the order of the object tree, so they are sorted by
    // their height in window coordinates. That gives the order a user sees, independent of how the
    // rail was put together.
    std::sort(entries.begin(), entries.end(), [](QWidget* a, QWidget* b) {
      return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
    });
    // Guards the loop below, which would pass without checking anything if the rail were empty.
    ASSERT_GT(entries.size(), 3) << path;
    for (qsizetype i = 1; i < entries.size(); ++i) {
      EXPECT_EQ(nextTabStop(entries[i - 1]), entries[i])
          << path << " after " << entries[i - 1]->objectName().toStdString();
    }
  }
}

TEST_F(DesktopFrameTest, TabGoesAlongTheAppBarAndFocusIsVisible) {
  audience = {true, true, false, false};
  // Rebuilds the frame's contents for the admin audience before the widgets are looked up, so the
  // pointers belong to the new state.
  controller->changes.set(controller->changes.get() + 1);
  auto* search = frame()->findChild<QLineEdit*>(QStringLiteral("searchField"));
  auto* user = frame()->findChild<QToolButton*>(QStringLiteral("userButton"));
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(nextTabStop(search), user);
  // Focus is always visible: focused controls of the frame get a ring.
  for (const char* rule : {"QLineEdit#searchField:focus", "QWidget#navRail QToolButton:focus"}) {
    // Looks for the selectors as text in the application's style sheet. Renaming one of these
    // object names means changing the style sheet and this list together.
    EXPECT_TRUE(qApp->styleSheet().contains(QString::fromUtf8(rule))) << rule;
  }
}

TEST_F(DesktopFrameTest, EveryControlOfTheFrameAndItsUserMenuHasAName) {
  // Uses an admin's rail, so that the administrative entries are checked for names too.
  audience = {true, true, false, false};
  controller->changes.set(controller->changes.get() + 1);
  EXPECT_THAT(test::controlsWithoutAccessibleName(host.get()), ::testing::IsEmpty());
  // The menu is checked separately, because it exists only while it is open.
  QWidget* menu = frame()->findChild<ActionButtons*>()->openMenu();
  EXPECT_THAT(test::controlsWithoutAccessibleName(menu), ::testing::IsEmpty());
  // Icon-only buttons also say what they do when pointed at.
  for (const char* name : {"backArrow", "forwardArrow", "railMenu", "userButton"}) {
    auto* button = frame()->findChild<QToolButton*>(QString::fromUtf8(name));
    ASSERT_NE(button, nullptr) << name;
    EXPECT_FALSE(button->toolTip().isEmpty()) << name;
  }
  menu->close();
}

// The user menu opened from the keyboard: it lies in the window's
// accessibility tree, Esc gives the keyboard back to its button, and Return
// on "Settings" opens the settings as Space does.
TEST_F(DesktopFrameTest, TheUserMenuIsInTheAccessibilityTreeAndTakesEscAndReturn) {
  auto* button = frame()->findChild<ActionButtons*>();
  // Returns the menu only when it is visible and the focus is inside it, so a single null check
  // covers a menu that did not open and one that opened without taking the keyboard.
  const auto openByKeyboard = [&] {
    button->setFocus(Qt::TabFocusReason);
    test::pressKey(Qt::Key_Space);
    auto* menu = host->window()->findChild<QWidget*>(QStringLiteral("userMenu"));
    return menu && menu->isVisible() && menu->isAncestorOf(QApplication::focusWidget()) ? menu : nullptr;
  };
  ASSERT_NE(openByKeyboard(), nullptr);
  // The search starts at the application object, the root a screen reader starts from, so it also
  // proves that the menu is linked into the tree and does not merely have accessible names.
  QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
  EXPECT_NE(test::accessibleChild(app, QAccessible::PushButton, QStringLiteral("Settings")), nullptr);
  EXPECT_NE(test::accessibleChild(app, QAccessible::CheckBox, QStringLiteral("Light Mode")), nullptr);

  test::pressKey(Qt::Key_Escape);
  // Closing removes the menu object and does not just hide it, which may take a few turns of the
  // event loop.
  ASSERT_TRUE(
      test::waitUntil([&] { return host->window()->findChild<QWidget*>(QStringLiteral("userMenu")) == nullptr; }));
  EXPECT_EQ(QApplication::focusWidget(), button);

  ASSERT_NE(openByKeyboard(), nullptr);
  // The menu opens on "Light Mode", so one Tab reaches "Settings". The assertion is fatal because
  // Return on another entry would trigger something else.
  test::pressKey(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("Settings"));
  test::pressKey(Qt::Key_Return);
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/settings"));
}

// The user menu walked from the keyboard alone: opened with Space from its
// button, the arrows and Tab go round its entries and never leave it open
// behind the keyboard, and Return presses the focused entry, the look's
// switch too, which closes the menu and gives the keyboard back.
TEST_F(DesktopFrameTest, TheUserMenuKeepsTheKeyboardInsideAndReturnPressesTheFocusedEntry) {
  auto* button = frame()->findChild<ActionButtons*>();
  ASSERT_TRUE(test::showActive(host->window()));
  button->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(test::waitForFocus(button)) << test::describeFocus();
  test::pressKey(Qt::Key_Space);
  // Looked up at each use, since the menu object goes away on closing and a stored pointer would
  // dangle.
  const auto menu = [&] { return host->window()->findChild<QWidget*>(QStringLiteral("userMenu")); };
  ASSERT_TRUE(test::waitUntil([&] { return menu() && menu()->isVisible(); }));
  const auto focusedName = [] {
    return QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName() : QString();
  };
  ASSERT_EQ(focusedName(), QStringLiteral("Light Mode"));
  struct Step {
    int key;
    const char* focused;
  };
  // The steps build on each other. The entries run "Light Mode", "Settings", "Sign out": Down,
  // Right and Tab go forward, Up, Left and Backtab go back, and both directions wrap. Three times
  // Down from "Light Mode" is back at "Light Mode". The last step ends there on purpose, because
  // the Return after the loop is meant for the switch.
  const Step steps[] = {{Qt::Key_Down, "Settings"},    {Qt::Key_Down, "Sign out"},  {Qt::Key_Down, "Light Mode"},
                        {Qt::Key_Up, "Sign out"},      {Qt::Key_Tab, "Light Mode"}, {Qt::Key_Backtab, "Sign out"},
                        {Qt::Key_Right, "Light Mode"}, {Qt::Key_Left, "Sign out"},  {Qt::Key_Up, "Settings"},
                        {Qt::Key_Up, "Light Mode"}};
  for (const Step& step : steps) {
    test::pressKey(step.key);
    EXPECT_EQ(focusedName(), QString::fromUtf8(step.focused)) << step.key << "; " << test::describeFocus();
    // Fatal, because the remaining keys would go to whatever is behind the menu once it had
    // closed.
    ASSERT_TRUE(menu() && menu()->isVisible()) << "the keyboard stays in the open menu";
  }
  test::pressKey(Qt::Key_Return);
  EXPECT_TRUE(test::waitUntil([&] { return menu() == nullptr; })) << "the switch was pressed";
  EXPECT_TRUE(test::waitForFocus(button)) << test::describeFocus();
}

// The arguments count attachments being uploaded, waiting to retry, waiting for an unsent note or
// lot, and not sent; the last two may be left out. Parts with a zero count are dropped, the others
// are joined with commas, and each has its own singular or plural.
TEST(UploadStatus, CountsSayWhatIsSentAndWhatWaits) {
  EXPECT_EQ(uploadStatusText(0, 0), QStringLiteral("All attachments uploaded"));
  EXPECT_EQ(uploadStatusText(1, 0), QStringLiteral("Uploading 1 attachment"));
  EXPECT_EQ(uploadStatusText(3, 2), QStringLiteral("Uploading 3 attachments, 2 attachments waiting to retry"));
  EXPECT_EQ(uploadStatusText(0, 1), QStringLiteral("1 attachment waiting to retry"));
  // Photos held back by an unsent note or lot, and refused ones, are never said to be uploading.
  EXPECT_EQ(uploadStatusText(0, 0, 2, 0), QStringLiteral("2 attachments waiting for an unsent note or lot"));
  EXPECT_EQ(uploadStatusText(1, 0, 0, 1), QStringLiteral("Uploading 1 attachment, 1 attachment not sent"));
}

TEST_F(DesktopFrameTest, TheUploadIndicatorShowsWhileUploadsArePending) {
  auto& store = locator().emplace<AttachmentService>();
  navigation->push(QStringLiteral("/community"));
  auto* indicator = frame()->findChild<UploadStatusIndicator*>();
  ASSERT_NE(indicator, nullptr);
  EXPECT_FALSE(indicator->isVisible());
  // The indicator keeps its room while it is not shown: the search field
  // beside it stays where it is when uploads start and end.
  const auto searchField = [this] {
    // Each layout's change reaches the one around it on the next pass.
    for (int pass = 0; pass < 5; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return frame()->titleSlot()->geometry();
  };
  // Measured while the indicator is still hidden; the same rectangle must come back while it is
  // shown and after it has faded out.
  const QRect searchAt = searchField();
  // Two queued and one to retry produce the text expected below. The counts are set before
  // uploadsPending, so they are complete when the indicator is expected to appear.
  store.uploadQueuedCount.set(2);
  store.uploadRetryCount.set(1);
  store.uploadsPending.set(true);
  EXPECT_TRUE(indicator->isVisible());
  EXPECT_EQ(indicator->accessibleName(), QStringLiteral("Uploading 2 attachments, 1 attachment waiting to retry"));
  EXPECT_EQ(indicator->toolTip(), indicator->accessibleName());
  EXPECT_EQ(searchField(), searchAt);
  // Ending takes two stages: the indicator is disabled at once, and it is hidden when the fade has
  // finished. The test ends the animation itself instead of waiting for it.
  store.uploadsPending.set(false);
  EXPECT_FALSE(indicator->isEnabled()) << "pressed no more while it fades out";
  finishAnimations(indicator);
  EXPECT_FALSE(indicator->isVisible());
  EXPECT_EQ(searchField(), searchAt);
}

// The node of that name below `parent` in the accessibility tree, any role.
QAccessibleInterface* namedNode(QAccessibleInterface* parent, const QString& name) {
  // Searches depth first and returns the first match, testing a node before its descendants. A
  // null parent gives nullptr, and null children are skipped.
  for (int i = 0; parent && i < parent->childCount(); ++i) {
    QAccessibleInterface* child = parent->child(i);
    if (!child) continue;
    if (child->text(QAccessible::Name) == name) return child;
    if (QAccessibleInterface* found = namedNode(child, name)) return found;
  }
  return nullptr;
}

// The upload popover as a keyboard and screen reader user meets it: Tab
// from the search field reaches the indicator, Enter opens the popover with
// the keyboard in it, the application's accessibility tree holds it with
// every line and its retry, Enter retries, and Esc closes it with the
// keyboard back on the indicator.
TEST_F(DesktopFrameTest, TheUploadPopoverWorksFromTheKeyboardAndIsReadInTheTree) {
  // The two counts feed different lines of the popover: the queued one "Transferring 2
  // attachments", the retry one the button's "Waiting to retry 2 attachments".
  UploadStatusIndicator* indicator = shownUploadIndicator([](AttachmentService& store) {
    store.uploadQueuedCount.set(2);
    store.uploadRetryCount.set(2);
    store.uploadsPending.set(true);
  });
  ASSERT_NE(indicator, nullptr);

  // The click gives Tab a known starting point. The loop stops after four presses, so an
  // unreachable indicator fails the assertion after it instead of looping forever.
  test::clickOn(frame()->findChild<QLineEdit*>(QStringLiteral("searchField")));
  for (int tabs = 0; tabs < 4 && QApplication::focusWidget() != indicator; ++tabs) test::pressKey(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), indicator) << test::describeFocus();
  test::pressKey(Qt::Key_Return);
  // A QPointer becomes null if closing deletes the popover, so the wait after Esc can accept both
  // a deleted and a hidden one.
  QPointer<UploadPopover> popover;
  ASSERT_TRUE(test::waitUntil([&] {
    // The popover may hang below the window's widgets or directly below the indicator, so the
    // second lookup is a fallback for the first.
    popover = host->window()->findChild<UploadPopover*>();
    if (!popover) popover = indicator->findChild<UploadPopover*>();
    return popover && popover->isVisible();
  }));
  ASSERT_TRUE(test::waitForFocusInside(popover)) << test::describeFocus();

  QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
  QAccessibleInterface* panel = namedNode(app, QStringLiteral("Uploads"));
  ASSERT_NE(panel, nullptr) << "the popover is not in the application's accessibility tree";
  for (const QString& line : {QStringLiteral("Uploading..."), QStringLiteral("Transferring 2 attachments"),
                              QStringLiteral("Upload progress")}) {
    EXPECT_NE(namedNode(panel, line), nullptr) << line.toStdString();
  }
  const QString retryLine = QStringLiteral("Waiting to retry 2 attachments. Tap to retry now.");
  QAccessibleInterface* retry = test::accessibleChild(panel, QAccessible::Button, retryLine);
  ASSERT_NE(retry, nullptr);
  // The retry button holds the focus as soon as the popover opens, so the Return below needs no
  // Tab before it.
  EXPECT_TRUE(retry->state().focused);
  EXPECT_THAT(test::controlsWithoutAccessibleName(popover), ::testing::IsEmpty());

  // Counts the signal, so a single Return that asked for a retry twice would fail as well.
  int retries = 0;
  QObject::connect(popover, &UploadPopover::retryRequested, [&retries] { ++retries; });
  test::pressKey(Qt::Key_Return);
  EXPECT_EQ(retries, 1);
  test::pressKey(Qt::Key_Escape);
  EXPECT_TRUE(test::waitUntil([&] { return popover.isNull() || !popover->isVisible(); }));
  EXPECT_TRUE(test::waitForFocus(indicator)) << test::describeFocus();
}

// A click on the indicator leaves the keyboard where it was (a button takes
// no focus from the mouse) while the popover takes it; Esc gives it to the
// indicator that opened the popover, not back to the field typed in before.
TEST_F(DesktopFrameTest, EscapeOnTheUploadPopoverOpenedByAClickGivesTheKeyboardToTheIndicator) {
  // A count of attachments not sent is enough to bring up the indicator, without uploadsPending
  // being set.
  UploadStatusIndicator* indicator =
      shownUploadIndicator([](AttachmentService& store) { store.uploadNotSentCount.set(1); });
  ASSERT_NE(indicator, nullptr);
  auto* search = frame()->findChild<QLineEdit*>(QStringLiteral("searchField"));
  // Puts the keyboard in the search field first. Without this the last check could not tell the
  // indicator from the widget that had the focus earlier.
  test::clickOn(search);
  ASSERT_TRUE(test::waitForFocus(search)) << test::describeFocus();

  test::clickOn(indicator);
  QPointer<UploadPopover> popover;
  ASSERT_TRUE(test::waitUntil([&] {
    popover = host->window()->findChild<UploadPopover*>();
    return popover && popover->isVisible();
  }));
  ASSERT_TRUE(test::waitForFocusInside(popover)) << test::describeFocus();
  test::pressKey(Qt::Key_Escape);
  // Waits for the popover to be gone before looking at the focus, which is handed over as part of
  // closing.
  EXPECT_TRUE(test::waitUntil([&] { return popover.isNull() || !popover->isVisible(); }));
  EXPECT_TRUE(test::waitForFocus(indicator)) << test::describeFocus();
}

}  // namespace
}  // namespace veltrix
