// Coming back to a page puts the keyboard where the user left it: on the
// control that opened the next page, on the list row it stood on once the
// rows have come, or, when that control is gone, on the page's first input.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStringListModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controllers/navigation_service.h"
#include "core/service_locator.h"
#include "navigation/navigator_host.h"
#include "navigation/route_table.h"
#include "support/test_support.h"
#include "support/user_input.h"
#include "widgets/screen.h"

namespace veltrix {
namespace {

const QString kListPath = QStringLiteral("/lots");
const QString kNextPath = QStringLiteral("/community");

// A page with a search field, a button that opens the next page (left out
// when told) and a list whose rows come a turn after the page is built, as
// a watched query's do (the list hidden until then when told, as behind a
// loading sign); Enter on a row opens the next page too.
QWidget* listPage(bool withOpener, bool listWaitsForRows) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  auto* search = new QLineEdit(page);
  search->setObjectName(QStringLiteral("pageSearch"));
  search->setAccessibleName(QStringLiteral("Search"));
  column->addWidget(search);
  if (withOpener) {
    auto* open = new QPushButton(QStringLiteral("Open details"), page);
    open->setObjectName(QStringLiteral("openDetails"));
    QObject::connect(open, &QPushButton::clicked, [] { locator().get<NavigationService>().push(kNextPath); });
    column->addWidget(open);
  }
  auto* list = new QListView(page);
  list->setObjectName(QStringLiteral("pageList"));
  list->setAccessibleName(QStringLiteral("Lots"));
  auto* model = new QStringListModel(list);
  list->setModel(model);
  QObject::connect(list, &QListView::activated, [] { locator().get<NavigationService>().push(kNextPath); });
  list->setVisible(!listWaitsForRows);
  QTimer::singleShot(0, model, [model, list] {
    model->setStringList({"1-A", "2-A", "3-A", "4-A"});
    list->show();
  });
  column->addWidget(list);
  return page;
}

class FocusReturnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RoutePages pages;
    pages[kListPath].content = [this](LeRouteState&) { return listPage(++builds == 1 || openerStays, listWaits); };
    navigation = &locator().emplace<NavigationService>(kListPath, makeRouteTable({}, std::move(pages)));
    host = std::make_unique<NavigatorHost>(*navigation);
    host->resize(1280, 800);
    ASSERT_TRUE(test::showActive(host.get()));
    ASSERT_TRUE(test::waitForFocus(named(QStringLiteral("pageSearch")))) << test::describeFocus();
  }
  void TearDown() override {
    setRootWindow(nullptr);
    host.reset();
    locator().clear();
  }
  QWidget* named(const QString& name) const { return host->currentPage()->findChild<QWidget*>(name); }
  QString focusedName() const {
    QWidget* focus = QApplication::focusWidget();
    return focus && host->currentPage()->isAncestorOf(focus) ? focus->objectName() : QString();
  }
  int currentRow() const {
    auto* list = qobject_cast<QListView*>(named(QStringLiteral("pageList")));
    return list ? list->currentIndex().row() : -1;
  }
  // Tabs from the page's search to its list and waits for the list's cursor
  // on the first row.
  void tabToTheList() {
    named(QStringLiteral("pageSearch"))->setFocus(Qt::TabFocusReason);
    test::pressKey(Qt::Key_Tab);
    test::pressKey(Qt::Key_Tab);
    ASSERT_EQ(focusedName(), QStringLiteral("pageList")) << test::describeFocus();
    ASSERT_TRUE(test::waitUntil([&] { return currentRow() == 0; }));
  }

  NavigationService* navigation = nullptr;
  std::unique_ptr<NavigatorHost> host;
  int builds = 0;
  bool openerStays = true;
  bool listWaits = false;
};

// The keys that step back: Alt+Left, or Tab round to the app bar's Back and Space.
void stepBack(bool byAppBarButton) {
  if (!byAppBarButton) {
    test::pressKey(Qt::Key_Left, Qt::AltModifier);
    return;
  }
  for (int i = 0; i < 50 && QApplication::focusWidget()->objectName() != QStringLiteral("backArrow"); ++i) {
    test::pressKey(Qt::Key_Tab);
  }
  ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("backArrow")) << test::describeFocus();
  test::pressKey(Qt::Key_Space);
}

TEST_F(FocusReturnTest, BackGivesTheKeyboardToTheControlThatOpenedTheNextPage) {
  struct Case {
    const char* name;
    bool byAppBarButton;
  };
  for (const Case& c : {Case{"Alt+Left", false}, Case{"the app bar's Back", true}}) {
    ASSERT_EQ(navigation->currentPath(), kListPath) << c.name;
    named(QStringLiteral("pageSearch"))->setFocus(Qt::TabFocusReason);
    test::pressKey(Qt::Key_Tab);
    ASSERT_EQ(focusedName(), QStringLiteral("openDetails")) << c.name << "; " << test::describeFocus();
    test::pressKey(Qt::Key_Space);
    ASSERT_EQ(navigation->currentPath(), kNextPath) << c.name;
    stepBack(c.byAppBarButton);
    ASSERT_EQ(navigation->currentPath(), kListPath) << c.name;
    EXPECT_TRUE(test::waitUntil([&] { return focusedName() == QStringLiteral("openDetails"); }))
        << c.name << "; " << test::describeFocus();
  }
}

TEST_F(FocusReturnTest, BackPutsTheListsCursorOnTheRowItLeftFromOnceTheRowsCome) {
  ASSERT_NO_FATAL_FAILURE(tabToTheList());
  test::pressKey(Qt::Key_Down);
  test::pressKey(Qt::Key_Down);
  ASSERT_EQ(currentRow(), 2);
  test::pressKey(Qt::Key_Return);
  ASSERT_EQ(navigation->currentPath(), kNextPath);
  stepBack(true);
  ASSERT_EQ(navigation->currentPath(), kListPath);
  EXPECT_TRUE(test::waitUntil([&] { return focusedName() == QStringLiteral("pageList") && currentRow() == 2; }))
      << test::describeFocus() << "; row " << currentRow();
  // Forward and back again: the same place.
  test::pressKey(Qt::Key_Right, Qt::AltModifier);
  ASSERT_EQ(navigation->currentPath(), kNextPath);
  test::pressKey(Qt::Key_Left, Qt::AltModifier);
  EXPECT_TRUE(test::waitUntil([&] { return focusedName() == QStringLiteral("pageList") && currentRow() == 2; }))
      << test::describeFocus() << "; row " << currentRow();
}

TEST_F(FocusReturnTest, BackFindsTheRowOfAListThatShowsOnlyOnceItsRowsCome) {
  listWaits = true;
  ASSERT_TRUE(test::waitUntil([&] { return named(QStringLiteral("pageList"))->isVisible(); }));
  ASSERT_NO_FATAL_FAILURE(tabToTheList());
  test::pressKey(Qt::Key_Down);
  ASSERT_EQ(currentRow(), 1);
  test::pressKey(Qt::Key_Return);
  ASSERT_EQ(navigation->currentPath(), kNextPath);
  test::pressKey(Qt::Key_Left, Qt::AltModifier);
  ASSERT_EQ(navigation->currentPath(), kListPath);
  EXPECT_TRUE(test::waitUntil([&] { return focusedName() == QStringLiteral("pageList") && currentRow() == 1; }))
      << test::describeFocus() << "; row " << currentRow();
}

TEST_F(FocusReturnTest, AnOpenerThatIsGoneLeavesTheKeyboardOnThePagesFirstInput) {
  openerStays = false;
  named(QStringLiteral("pageSearch"))->setFocus(Qt::TabFocusReason);
  test::pressKey(Qt::Key_Tab);
  ASSERT_EQ(focusedName(), QStringLiteral("openDetails")) << test::describeFocus();
  test::pressKey(Qt::Key_Space);
  ASSERT_EQ(navigation->currentPath(), kNextPath);
  test::pressKey(Qt::Key_Left, Qt::AltModifier);
  ASSERT_EQ(navigation->currentPath(), kListPath);
  EXPECT_EQ(named(QStringLiteral("openDetails")), nullptr);
  EXPECT_TRUE(test::waitUntil([&] { return focusedName() == QStringLiteral("pageSearch"); })) << test::describeFocus();
}

// The next page loads its lots from data the test holds back: a loading
// sign and no control until the test lets the data come, then a "Reload"
// button and the list. Reload drops both and loads again, behind the next
// hold.
class HeldLotsPage : public QWidget {
 public:
  explicit HeldLotsPage(std::vector<std::unique_ptr<test::Gate>>& answers) : answers_(answers) {
    auto* column = new QVBoxLayout(this);
    sign_ = new QLabel(QStringLiteral("Loading lots..."), this);
    column->addWidget(sign_);
    load();
  }
  int loads() const { return loads_; }

 private:
  void load() {
    sign_->show();
    const std::size_t answer = std::size_t(loads_++);
    if (answer >= answers_.size()) return;
    answers_[answer]->opened().then(this, [this] { showLots(); });
  }
  void showLots() {
    sign_->hide();
    auto* reload = new QPushButton(QStringLiteral("Reload"), this);
    reload->setObjectName(QStringLiteral("reload"));
    auto* list = new QListView(this);
    list->setObjectName(QStringLiteral("lotList"));
    list->setAccessibleName(QStringLiteral("Lots"));
    auto* model = new QStringListModel({"1-A", "2-A"}, list);
    list->setModel(model);
    layout()->addWidget(reload);
    layout()->addWidget(list);
    connect(reload, &QPushButton::clicked, this, [this, reload, list] {
      reload->deleteLater();
      list->deleteLater();
      load();
    });
  }

  std::vector<std::unique_ptr<test::Gate>>& answers_;
  QLabel* sign_;
  int loads_ = 0;
};

class HeldLotsPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) answers.push_back(std::make_unique<test::Gate>());
    RoutePages pages;
    pages[kListPath].content = [](LeRouteState&) { return listPage(true, false); };
    pages[kNextPath].content = [this](LeRouteState&) {
      lots = new HeldLotsPage(answers);
      return lots.data();
    };
    navigation = &locator().emplace<NavigationService>(kListPath, makeRouteTable({}, std::move(pages)));
    host = std::make_unique<NavigatorHost>(*navigation);
    host->resize(1280, 800);
    ASSERT_TRUE(test::showActive(host.get()));
  }
  void TearDown() override {
    setRootWindow(nullptr);
    host.reset();
    locator().clear();
  }
  QWidget* named(const QString& name) const { return host->currentPage()->findChild<QWidget*>(name); }
  // Opens the lots page with Space on the list page's "Open details".
  void openTheLots() {
    QWidget* open = named(QStringLiteral("openDetails"));
    ASSERT_NE(open, nullptr);
    open->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitForFocus(open));
    test::pressKey(Qt::Key_Space);
    ASSERT_EQ(navigation->currentPath(), kNextPath);
    ASSERT_TRUE(lots);
  }
  // Lets the page's next load come and waits until its lots show.
  void letTheLotsCome(int load) {
    answers[std::size_t(load)]->open();
    ASSERT_TRUE(test::waitUntil([&] {
      auto* list = lots ? lots->findChild<QWidget*>(QStringLiteral("lotList")) : nullptr;
      return list && list->isVisible();
    }));
  }

  // Seconds pass with the page loading and the keyboard off it; then the
  // load's data comes, and the page's first control takes the keyboard.
  void expectTheKeyboardOnTheLotsWhenTheyCome(int load) {
    test::letSecondsPass();
    ASSERT_FALSE(lots->isAncestorOf(QApplication::focusWidget())) << test::describeFocus();
    ASSERT_NO_FATAL_FAILURE(letTheLotsCome(load));
    EXPECT_TRUE(test::waitForFocus(named(QStringLiteral("reload")))) << test::describeFocus();
  }

  std::vector<std::unique_ptr<test::Gate>> answers;
  NavigationService* navigation = nullptr;
  std::unique_ptr<NavigatorHost> host;
  QPointer<HeldLotsPage> lots;
};

// However long the page takes to load (seconds on a busy machine), its
// first control takes the keyboard as it comes, rather than the keyboard
// staying in the frame.
TEST_F(HeldLotsPageTest, APageOpenedWhileLoadingGivesItsFirstControlTheKeyboardWhenItsDataComes) {
  ASSERT_NO_FATAL_FAILURE(openTheLots());
  expectTheKeyboardOnTheLotsWhenTheyCome(0);
}

// Reload takes its own control away until the data comes again: the
// control built in its stead takes the keyboard when it comes, however late.
TEST_F(HeldLotsPageTest, AControlTakenAwayUntilTheDataComesAgainHandsTheKeyboardToTheOneBuiltInItsStead) {
  ASSERT_NO_FATAL_FAILURE(openTheLots());
  ASSERT_NO_FATAL_FAILURE(letTheLotsCome(0));
  QPointer<QWidget> first = named(QStringLiteral("reload"));
  ASSERT_TRUE(test::waitForFocus(first)) << test::describeFocus();
  test::pressKey(Qt::Key_Space);
  ASSERT_EQ(lots->loads(), 2);
  ASSERT_TRUE(test::waitUntil([&] { return !first; }));
  expectTheKeyboardOnTheLotsWhenTheyCome(1);
}

// The user who moves the keyboard while the page loads keeps it where they
// put it: the page's control coming later does not take it back.
TEST_F(HeldLotsPageTest, TheKeyboardMovedWhileThePageLoadsStaysWhereTheUserPutIt) {
  ASSERT_NO_FATAL_FAILURE(openTheLots());
  QWidget* back = host->findChild<QWidget*>(QStringLiteral("backArrow"));
  ASSERT_NE(back, nullptr);
  ASSERT_NE(test::tabToNamed(back->accessibleName()), nullptr) << test::describeFocus();
  ASSERT_EQ(QApplication::focusWidget(), back) << test::describeFocus();
  ASSERT_NO_FATAL_FAILURE(letTheLotsCome(0));
  // Where it stays, not where it passes.
  test::passAQuietSpell();
  EXPECT_EQ(QApplication::focusWidget(), back) << test::describeFocus();
}

}  // namespace
}  // namespace veltrix
