// The route stack: history, page cache and controller lifetimes.

#include "controllers/navigation_service.h"

#include <QLabel>

#include <gtest/gtest.h>

#include "core/service_locator.h"

namespace veltrix {
namespace {

// A page controller that counts its lives.
struct PageController {
  // Together the two counters tell a kept controller from a replaced one: a replacement leaves
  // alive unchanged but raises made, which destruction never lowers.
  explicit PageController(QString name, double offset = 0) : name(std::move(name)), offset(offset) {
    ++alive;
    ++made;
  }
  ~PageController() { --alive; }
  QString name;
  double offset;
  // Shared by all tests of the process, hence the reset in SetUp.
  static inline int alive = 0;
  static inline int made = 0;
};

// An argument of 5 becomes "5", and an entry without arguments gets an empty tag.
QString tagOf(const LeRouteState& entry) { return entry.arguments.isValid() ? entry.arguments.toString() : QString(); }

// Builds a route whose page and controller can be recognised from outside. The label shows the
// path, and the controller is registered under argument plus path, such as "5/detail", so entries
// that differ only in their argument never share one.
LeRoute pageRoute(const QString& path) {
  LeRoute route;
  route.path = path;
  route.pageBuilder = [](LeRouteState& entry, QWidget* parent) { return new QLabel(entry.path(), parent); };
  // Picks up the offset that dispose left in the entry's state. On a first visit there is none,
  // and a value that is not a double counts as none as well, so the controller starts at 0.
  route.create = [](LeRouteState& entry) {
    const QVariant saved = entry.state.value(QStringLiteral("initialVerticalOffset"));
    registerController<PageController>(tagOf(entry) + entry.path(), entry.path(),
                                       saved.typeId() == QMetaType::Double ? saved.toDouble() : 0.0);
  };
  // The offset must be copied into the entry before the controller is removed, because the entry
  // stays in the history while the controller does not. If no controller is registered there is
  // nothing to save.
  route.dispose = [](LeRouteState& entry) {
    const QString tag = tagOf(entry) + entry.path();
    if (auto* controller = locator().find<PageController>(tag)) {
      entry.state.insert(QStringLiteral("initialVerticalOffset"), controller->offset);
    }
    locator().remove<PageController>(tag);
  };
  return route;
}

class NavigationServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared before the stack is built, since building it already creates the controller of /a.
    // Every test therefore begins with alive and made at 1.
    PageController::alive = 0;
    PageController::made = 0;
    std::vector<LeRoute> routes;
    for (const char* path : {"/a", "/b", "/c", "/d", "/detail"}) routes.push_back(pageRoute(QString::fromUtf8(path)));
    LeRoute guarded = pageRoute(QStringLiteral("/admin"));
    // Reads the flag whenever it is asked, so a test can change the answer after the stack has
    // been built.
    guarded.allowed = [this] { return isAdmin; };
    routes.push_back(guarded);
    navigation = std::make_unique<NavigationService>(QStringLiteral("/a"), std::move(routes));
  }
  void TearDown() override {
    // The stack goes first so that its dispose callbacks still find their controllers in the
    // locator; clearing the locator then removes what is left.
    navigation.reset();
    locator().clear();
  }

  // Only looks up and never creates, so a null result means that the entry has no living
  // controller.
  PageController* controllerOf(const QString& path, const QString& tag = {}) {
    return locator().find<PageController>(tag + path);
  }
  // Exactly one page may be shown at a time. The cast to QLabel holds because pageRoute builds
  // nothing else.
  QString shownPage() const {
    EXPECT_EQ(navigation->pages().size(), 1);
    return navigation->pages().isEmpty() ? QString() : static_cast<QLabel*>(navigation->pages().front())->text();
  }

  std::unique_ptr<NavigationService> navigation;
  bool isAdmin = false;
};

TEST_F(NavigationServiceTest, StartsAtTheInitialPathWithItsController) {
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/a"));
  EXPECT_EQ(shownPage(), QStringLiteral("/a"));
  EXPECT_NE(controllerOf(QStringLiteral("/a")), nullptr);
  EXPECT_EQ(PageController::alive, 1);
}

TEST_F(NavigationServiceTest, PushFromAnEarlierEntryDropsTheEntriesAhead) {
  navigation->push(QStringLiteral("/b"));
  navigation->push(QStringLiteral("/c"));
  ASSERT_EQ(navigation->historyLength(), 3);
  navigation->back();
  navigation->back();
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/a"));
  // At this point the history is /a, /b, /c with the first entry current. The push cuts off /b and
  // /c and appends /d, which leaves two entries and index 1.
  navigation->push(QStringLiteral("/d"));
  EXPECT_EQ(navigation->historyLength(), 2);
  EXPECT_EQ(navigation->currentIndex(), 1);
  EXPECT_EQ(shownPage(), QStringLiteral("/d"));
  EXPECT_TRUE(navigation->tryBack());
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/a"));
  // The step back to /a kept /d in the history; only a push drops what lies ahead.
  navigation->forward();
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/d"));
  // Only the current page has a controller.
  EXPECT_EQ(PageController::alive, 1);
}

TEST_F(NavigationServiceTest, DuplicatePushIsIgnoredAndArgumentsMakeNewEntries) {
  navigation->push(QStringLiteral("/detail"), 5);
  QWidget* page = navigation->pages().front();
  // Comparing made as well as the page pointer shows that the ignored push did not even create a
  // controller for a moment.
  const int made = PageController::made;
  navigation->push(QStringLiteral("/detail"), 5);
  EXPECT_EQ(navigation->historyLength(), 2);
  EXPECT_EQ(navigation->pages().front(), page);
  EXPECT_EQ(PageController::made, made);
  EXPECT_NE(controllerOf(QStringLiteral("/detail"), QStringLiteral("5")), nullptr);

  navigation->push(QStringLiteral("/detail"), 6);
  EXPECT_EQ(navigation->historyLength(), 3);
  EXPECT_NE(controllerOf(QStringLiteral("/detail"), QStringLiteral("6")), nullptr);
  // The entry with argument 5 is still in the history, third from the end being /a, but its
  // controller goes as soon as another page is shown.
  EXPECT_EQ(controllerOf(QStringLiteral("/detail"), QStringLiteral("5")), nullptr);
}

TEST_F(NavigationServiceTest, GoToTheCurrentPathKeepsThePage) {
  QWidget* page = navigation->pages().front();
  PageController* controller = controllerOf(QStringLiteral("/a"));
  navigation->go(QStringLiteral("/a"));
  EXPECT_EQ(navigation->pages().front(), page);
  EXPECT_EQ(controllerOf(QStringLiteral("/a")), controller);
  // Still the one from SetUp: going to the path already shown creates nothing.
  EXPECT_EQ(PageController::made, 1);
}

TEST_F(NavigationServiceTest, GoClearsTheHistoryAndDisposesEveryPage) {
  navigation->push(QStringLiteral("/b"));
  navigation->push(QStringLiteral("/detail"), 9);
  navigation->go(QStringLiteral("/c"));
  // The entries /a, /b and /detail all give way to /c, so there is nothing left to step back to.
  EXPECT_EQ(navigation->historyLength(), 1);
  EXPECT_EQ(navigation->currentIndex(), 0);
  EXPECT_EQ(PageController::alive, 1);
  EXPECT_NE(controllerOf(QStringLiteral("/c")), nullptr);
  EXPECT_FALSE(navigation->tryBack());
}

// A page controller holds the services of its page; it must not stay in
// the locator once the route stack that made it is gone, also when the
// stack goes from inside the locator.
TEST_F(NavigationServiceTest, RemovingTheRouteStackDisposesTheBuiltPage) {
  // The first round destroys the stack directly. The second does it through the locator, where the
  // dispose callback calls back into the locator while that is busy removing the stack.
  for (const bool viaLocator : {false, true}) {
    SCOPED_TRACE(viaLocator);
    navigation->push(QStringLiteral("/detail"), 9);
    ASSERT_NE(controllerOf(QStringLiteral("/detail"), QStringLiteral("9")), nullptr);
    if (viaLocator) {
      // The move empties the fixture's pointer and leaves the locator as the only owner, so the
      // remove on the next line really destroys the stack.
      locator().add<NavigationService>(std::shared_ptr<NavigationService>(std::move(navigation)));
      locator().remove<NavigationService>();
    } else {
      navigation.reset();
    }
    EXPECT_EQ(controllerOf(QStringLiteral("/detail"), QStringLiteral("9")), nullptr);
    EXPECT_EQ(PageController::alive, 0);
    // Builds a new stack with fresh counters, which the second round needs after the first has
    // destroyed its own.
    SetUp();
  }
}

TEST_F(NavigationServiceTest, EndsOfTheHistoryBuildNothing) {
  const int made = PageController::made;
  EXPECT_FALSE(navigation->tryBack());
  navigation->forward();
  // Running into either end must not rebuild the current page, not even with an identical result.
  EXPECT_EQ(PageController::made, made);
  EXPECT_EQ(navigation->currentIndex(), 0);
}

TEST_F(NavigationServiceTest, StepsBackRebuildWithANewControllerThatFindsTheSavedState) {
  PageController* first = controllerOf(QStringLiteral("/a"));
  // The value travels from this controller through dispose into the state of the /a entry, and
  // from there through create into the next controller. The push below destroys the controller, so
  // the pointer must not be used after it.
  first->offset = 812.5;
  // Only the change of this value carries meaning, so the test compares it with the earlier one
  // instead of expecting true or false.
  bool flipped = navigation->pagesChanged.get();
  navigation->push(QStringLiteral("/b"));
  EXPECT_NE(navigation->pagesChanged.get(), flipped);
  navigation->back();
  PageController* again = controllerOf(QStringLiteral("/a"));
  ASSERT_NE(again, nullptr);
  // One for /a at the start, one for /b and a new one for /a on the way back.
  EXPECT_EQ(PageController::made, 3);
  EXPECT_DOUBLE_EQ(again->offset, 812.5);
  EXPECT_EQ(controllerOf(QStringLiteral("/b")), nullptr);
}

TEST_F(NavigationServiceTest, ForgettingTheCacheRebuildsThePageWithTheSameController) {
  PageController* controller = controllerOf(QStringLiteral("/a"));
  QWidget* page = navigation->pages().front();
  navigation->forgetPageCache();
  // Forgetting the cache is followed by an explicit update, which builds the page again. The
  // history entry stays the same, so its controller and whatever it holds survive.
  navigation->updatePages();
  EXPECT_NE(navigation->pages().front(), page);
  EXPECT_EQ(controllerOf(QStringLiteral("/a")), controller);
  EXPECT_EQ(PageController::made, 1);
}

// Pages are built as children of the widget that shows them, once there is
// one, so none is moved there after being styled.
TEST_F(NavigationServiceTest, PagesAreBuiltInThePageParent) {
  // This page was built in SetUp, before any parent was known.
  EXPECT_EQ(navigation->pages().front()->parentWidget(), nullptr);
  QWidget host;
  navigation->setPageParent(&host);
  navigation->push(QStringLiteral("/b"));
  EXPECT_EQ(navigation->pages().front()->parentWidget(), &host);
  // Taking the parent away again applies to pages built from now on, and it happens before host
  // goes out of scope.
  navigation->setPageParent(nullptr);
  navigation->push(QStringLiteral("/c"));
  EXPECT_EQ(navigation->pages().front()->parentWidget(), nullptr);

  // A parent given to the constructor already applies to the very first page, with no later call
  // needed. Being declared after host, this stack is also destroyed before it.
  NavigationService inHost(QStringLiteral("/a"), {pageRoute(QStringLiteral("/a"))}, &host);
  EXPECT_EQ(inHost.pages().front()->parentWidget(), &host);
}

TEST_F(NavigationServiceTest, UnknownPathsFailBeforeAnythingChanges) {
  navigation->push(QStringLiteral("/b"));
  EXPECT_THROW(navigation->push(QStringLiteral("/nowhere")), UnknownRouteError);
  EXPECT_THROW(navigation->go(QStringLiteral("/nowhere")), UnknownRouteError);
  // Both calls must fail before they touch the history: go would otherwise have cleared it, and
  // push would have added an entry.
  EXPECT_EQ(navigation->historyLength(), 2);
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/b"));
}

TEST_F(NavigationServiceTest, GuardedRoutesOpenOnlyWhenAllowed) {
  // A refused route raises no error, unlike an unknown one; the current page simply stays.
  navigation->push(QStringLiteral("/admin"));
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/a"));
  navigation->go(QStringLiteral("/admin"));
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/a"));
  isAdmin = true;
  // The same stack now lets the route open, so the permission is asked on each attempt and not
  // remembered from the refusal.
  navigation->push(QStringLiteral("/admin"));
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/admin"));
}

TEST_F(NavigationServiceTest, PopStepsBackOnlyWhenThePageAgreed) {
  navigation->push(QStringLiteral("/b"));
  // The return value tells whether a step back took place. Here /a is available to go back to, so
  // only the page's refusal holds the stack on /b.
  EXPECT_FALSE(navigation->handlePop(false));
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/b"));
  EXPECT_TRUE(navigation->handlePop(true));
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/a"));
}

TEST(CachedPageText, NamesPathAndArgument) {
  auto route = std::make_shared<LeRoute>(pageRoute(QStringLiteral("/lots/detail")));
  auto entry = std::make_shared<LeRouteState>();
  entry->route = route;
  entry->arguments = QStringLiteral("abc");
  // The entry is put together by hand without a route stack, and the page pointer is null, so the
  // text may depend only on the path and the argument.
  EXPECT_EQ((CachedPage{nullptr, entry}.toString()), QStringLiteral("CachedPage</lots/detail,abc>"));
}

}  // namespace
}  // namespace veltrix
