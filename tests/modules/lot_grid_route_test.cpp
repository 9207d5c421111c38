// The lot grid over a real database file. Its community menu, opened from
// the name strip's button or from the keyboard: "New lot" opens the creation
// dialog and the grid scrolls to the lot it stored, a range creates its lots
// without a scroll, and "Community detail" opens the community's page. Its
// route: the grid opens where a visit elsewhere or the look switch left it,
// and the look switch keeps the settings page's nested page.

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "community_fixture.h"
#include "controllers/attachment_service.h"
#include "core/service_locator.h"
#include "helpers/storage_extensions.h"
#include "modules/lotgrid/lot_grid_controller.h"
#include "modules/lotgrid/lot_grid_pages.h"
#include "modules/lotgrid/lot_grid_table.h"
#include "modules/lotgrid/lot_grid_view.h"
#include "modules/settings/settings_controller.h"
#include "modules/settings/settings_view.h"
#include "navigation/navigator_host.h"
#include "navigation/route_table.h"
#include "support/layout_check.h"
#include "support/model_check.h"
#include "support/user_input.h"
#include "widgets/popover.h"
#include "widgets/style_sheet.h"

namespace veltrix::test {
namespace {

constexpr int kExistingLots = 60;
constexpr std::int64_t kCommunity = 10;

// How the menu is opened: the strip's button, or a key on the current lot.
enum class Opener { click, menuKey, shiftF10 };

struct MenuCase {
  const char* name;
  Opener opener;
  int entry;
  // The dialog's fields and what is typed in them (Enter after the last).
  std::vector<std::pair<const char*, const char*>> fields;
  int lotsAfter;
  // The identifier of the lot the grid scrolls to; empty: no scroll.
  const char* scrollsTo;
  // The page opened afterwards; none: the grid stays.
  const char* path;
};

// Oak Hill with enough lots that the end of the group lies far below the first screen.
class LotGridWorldTest : public CommunityPageTest {
 protected:
  void SetUp() override {
    CommunityPageTest::SetUp();
    addOrganisation();
    for (int n = 1; n <= kExistingLots; ++n) {
      addLot(QStringLiteral("L%1").arg(n), kCommunity, QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')));
    }
    state->setCommunityQuery(kCommunity, QStringLiteral("Oak Hill"));
  }
};

class LotGridCreateTest : public LotGridWorldTest, public ::testing::WithParamInterface<MenuCase> {
 protected:
  void SetUp() override {
    LotGridWorldTest::SetUp();
    controller = std::make_shared<LotGridController>(LotGridServices{*db, *store, *state, nullptr, dispatcher.get()});
    view = new LotGridView(controller, &window);
    checkModelsBelow(view);
    view->resize(window.size());
    view->show();
    ASSERT_TRUE(waitUntil([&] { return controller->status() == LotGridStatus::data; }));
  }
  void TearDown() override {
    delete view;
    controller.reset();
    LotGridWorldTest::TearDown();
  }

  QListWidget* openCommunityMenu(Opener opener) {
    if (opener != Opener::click) {
      LotGridTable* table = view->table();
      table->setFocus();
      QTest::keyClick(table, Qt::Key_Down);
      EXPECT_TRUE(table->currentIndex().isValid());
      if (opener == Opener::menuKey) QTest::keyClick(table, Qt::Key_Menu);
      else QTest::keyClick(table, Qt::Key_F10, Qt::ShiftModifier);
      return view->findChild<QListWidget*>(QStringLiteral("communityMenu"));
    }
    // The button on the community's name strip.
    auto* ids = view->table()->identifierView();
    int title = -1;
    for (int row = 0; row < view->model().rowCount() && title < 0; ++row) {
      if (view->model().line(row).kind == GridLine::Kind::groupTitle) title = row;
    }
    const QRect strip = ids->visualRect(view->model().index(title, 0));
    // The button stands at the right end of the strip.
    QTest::mouseClick(ids->viewport(), Qt::LeftButton, {}, QPoint(strip.right() - 20, strip.top() + 28));
    return view->findChild<QListWidget*>(QStringLiteral("communityMenu"));
  }
  std::size_t lotCount() const { return controller->groups().rows ? controller->groups().rows->size() : 0; }
  std::optional<QString> lotWithIdentifier(const QString& identifier) const {
    for (const auto& row : *controller->groups().rows) {
      if (row.identifier == identifier) return row.jobSiteIdExternal;
    }
    return std::nullopt;
  }

  std::shared_ptr<LotGridController> controller;
  LotGridView* view = nullptr;
};

// The community the grid shows stands right after the header's label, its
// × an icon button beside it, the two on a 2 px underline.
TEST_F(LotGridWorldTest, TheHeaderShowsTheCommunityBesideItsLabel) {
  auto controller =
      std::make_shared<LotGridController>(LotGridServices{*db, *store, *state, nullptr, dispatcher.get()});
  auto* view = new LotGridView(controller, &window);
  view->resize(window.size());
  view->show();
  ASSERT_TRUE(waitUntil([&] { return controller->status() == LotGridStatus::data; }));
  ASSERT_TRUE(settleLayouts());
  auto* label = view->findChild<QLabel*>(QStringLiteral("lotGridHeaderLabel"));
  auto* name = view->findChild<QLabel*>(QStringLiteral("lotQueryName"));
  auto* clear = view->findChild<QToolButton*>(QStringLiteral("clearLotQuery"));
  QWidget* underlined = view->findChild<QWidget*>(QStringLiteral("lotQueryBox"));
  ASSERT_TRUE(label && name && clear && underlined);
  const auto leftOf = [view](QWidget* w) { return w->mapTo(view, QPoint()).x(); };
  EXPECT_LE(leftOf(name) - (leftOf(label) + label->width()), 24) << "beside the label";
  EXPECT_LE(leftOf(clear) - (leftOf(name) + name->width()), 4) << "the × beside the name";
  EXPECT_TRUE(clear->text().isEmpty());
  EXPECT_FALSE(clear->icon().isNull());
  // A screen reader names the × after what it removes.
  EXPECT_EQ(clear->accessibleName(), QStringLiteral("Remove Oak Hill"));
  EXPECT_EQ(clear->accessibleDescription(), QStringLiteral("Show my lots"));
  // The underline: the box's bottom rows are drawn in the primary colour.
  const QImage drawn = underlined->grab().toImage();
  EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, drawn.height() - 1), sheetColors().value(QStringLiteral("primary")));
  delete view;
}

TEST_P(LotGridCreateTest, CommunityMenuEntries) {
  const MenuCase& c = GetParam();
  const QString before = currentPath();
  QListWidget* menu = openCommunityMenu(c.opener);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->count(), 3);
  // All three show without scrolling.
  QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  EXPECT_GE(menu->viewport()->height(), menu->count() * menu->sizeHintForRow(0));
  for (int step = 0; step < c.entry; ++step) QTest::keyClick(menu, Qt::Key_Down);
  QTest::keyClick(menu, Qt::Key_Return);
  EXPECT_TRUE(waitUntil([&] { return view->popover() == nullptr; }));

  if (!c.fields.empty()) {
    QWidget* body = waitForDialogBody(QStringLiteral("lotCreateBody"));
    ASSERT_NE(body, nullptr);
    QLineEdit* last = nullptr;
    for (const auto& [field, text] : c.fields) {
      last = body->findChild<QLineEdit*>(QString::fromUtf8(field));
      ASSERT_NE(last, nullptr) << field;
      QTest::keyClicks(last, QString::fromUtf8(text));
    }
    QTest::keyClick(last, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return openDialog() == nullptr && lotCount() == std::size_t(c.lotsAfter); }));
  }
  EXPECT_EQ(count(QStringLiteral("JobSite")), c.lotsAfter);

  QScrollBar* scroll = view->table()->verticalScrollBar();
  if (*c.scrollsTo) {
    const auto created = lotWithIdentifier(QString::fromUtf8(c.scrollsTo));
    ASSERT_TRUE(created);
    ASSERT_TRUE(controller->groups().jobOffsets.contains(*created));
    // The lot comes to rest a little below the top, or the grid at its end.
    const int expected =
        std::min(scroll->maximum(), int(std::max(0.0, controller->groups().jobOffsets[*created] - 80)));
    ASSERT_GT(expected, 0);
    EXPECT_TRUE(waitUntil([&] { return scroll->value() == expected; })) << scroll->value() << " " << expected;
  } else {
    EXPECT_FALSE(controller->scrollToJobSiteId.has_value());
    EXPECT_EQ(scroll->value(), 0);
  }
  if (c.path) {
    EXPECT_EQ(currentPath(), QString::fromUtf8(c.path));
    EXPECT_EQ(currentArgument().toLongLong(), kCommunity);
  } else {
    EXPECT_EQ(currentPath(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, LotGridCreateTest,
    ::testing::Values(
        MenuCase{"NewLot", Opener::click, 0, {{"Lot", "99"}}, kExistingLots + 1, "0099", nullptr},
        MenuCase{"Range", Opener::menuKey, 1, {{"Lot start", "61"}, {"Lot end", "62"}}, kExistingLots + 2, "", nullptr},
        MenuCase{"CommunityDetail", Opener::shiftF10, 2, {}, kExistingLots, "", "/community/detail"}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

// The grid hands the creation dialog its own database and outbox: with
// neither registered, a lot made from the community menu by keys alone is
// stored, queued for the service and scrolled to.
TEST_F(LotGridCreateTest, TheCreationDialogWorksOverTheGridsOwnServices) {
  locator().remove<OutgoingDispatcher>();
  locator().remove<db::AppDb>();
  QListWidget* menu = openCommunityMenu(Opener::menuKey);
  ASSERT_NE(menu, nullptr);
  QTest::keyClick(menu, Qt::Key_Return);
  ASSERT_NE(waitForDialogBody(QStringLiteral("lotCreateBody")), nullptr);
  ASSERT_TRUE(tabUntil([] { return focusNamed(QStringLiteral("Lot")); })) << describeFocus();
  typeText(QStringLiteral("99"));
  pressKey(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return openDialog() == nullptr && lotCount() == std::size_t(kExistingLots + 1); }))
      << describeFocus();
  const auto created = lotWithIdentifier(QStringLiteral("0099"));
  ASSERT_TRUE(created);
  EXPECT_EQ(count(QStringLiteral("OutgoingItem"), QStringLiteral("entity_id = '%1' AND outgoing_type = %2")
                                                      .arg(*created)
                                                      .arg(db::positionOf(db::OutgoingType::jobSiteCreate))),
            1);
  EXPECT_TRUE(waitUntil([&] { return view->table()->verticalScrollBar()->value() > 0; }));
}

// Ann, signed in, follows Pine Run; Bob follows Oak Hill. Both communities
// are Acme's.
class LotGridFilterTest : public LotGridWorldTest {
 protected:
  static constexpr std::int64_t kAnn = 7;
  static constexpr std::int64_t kBob = 8;
  static constexpr std::int64_t kPineRun = 11;

  void SetUp() override {
    LotGridWorldTest::SetUp();
    addCommunity(kPineRun, QStringLiteral("Pine Run"), 100);
    addLot(QStringLiteral("P1"), kPineRun, QStringLiteral("0001"));
    addUser(kAnn, QStringLiteral("Ann"), QStringLiteral("Lee"));
    addUser(kBob, QStringLiteral("Bob"), QStringLiteral("Baker"));
    assign(1, kPineRun, kAnn, AssignmentType::user, AssignmentRole::field);
    assign(2, kCommunity, kBob, AssignmentType::user, AssignmentRole::field);
    const User ann = sampleUser(kAnn);
    StorageExtensions::writeUser(*store, SettingsKeys::kUser, ann);
    auth->user.set(ann);
  }
  void TearDown() override {
    delete view;
    controller.reset();
    LotGridWorldTest::TearDown();
  }

  void open() {
    controller = std::make_shared<LotGridController>(LotGridServices{*db, *store, *state, auth, dispatcher.get()});
    view = new LotGridView(controller, &window);
    checkModelsBelow(view);
    view->resize(window.size());
    view->show();
    ASSERT_TRUE(waitUntil([&] { return controller->status() == LotGridStatus::data; }));
  }
  template <typename T>
  T* shown(const char* name) const {
    for (T* widget : view->findChildren<T*>(QString::fromUtf8(name))) {
      if (widget->isVisible()) return widget;
    }
    return nullptr;
  }
  QStringList shownLots() const {
    QStringList lots;
    for (int row = 0; row < view->model().rowCount(); ++row) {
      if (const auto* lot = view->model().lotAt(row)) lots << lot->jobSiteIdExternal;
    }
    return lots;
  }
  // The grid shows the lots of the user's communities under "Lots assigned to", the user chosen in the drop-down.
  bool showsLotsOf(const QString& user, const QStringList& lots) const {
    auto* users = shown<QComboBox>("lotUserFilter");
    return controller->status() == LotGridStatus::data && shownLots() == lots && users &&
           users->currentText() == user &&
           view->findChild<QLabel*>(QStringLiteral("lotGridHeaderLabel"))->text() == QStringLiteral("Lots assigned to");
  }
  // A key as the user gives it: to the open popup's focused control, else to the focused widget.
  static void press(Qt::Key key) {
    QWidget* popup = QApplication::activePopupWidget();
    QWidget* target = popup ? (popup->focusWidget() ? popup->focusWidget() : popup) : QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key);
  }

  std::shared_ptr<LotGridController> controller;
  LotGridView* view = nullptr;
};

QStringList oakHillLots() {
  QStringList lots;
  for (int n = 1; n <= kExistingLots; ++n) lots << QStringLiteral("L%1").arg(n);
  return lots;
}

TEST_F(LotGridFilterTest, ChoosingAnotherUserInTheDropDownShowsTheirLots) {
  state->setUserQuery(kAnn);
  open();
  ASSERT_TRUE(waitUntil([&] { return showsLotsOf(QStringLiteral("Ann Lee"), {QStringLiteral("P1")}); }));
  ASSERT_TRUE(waitUntil([&] { return shown<QComboBox>("lotUserFilter")->count() == 2; }));
  // Bob by the keyboard: the popup opens on the box, Down and Enter choose.
  QTest::mouseClick(shown<QComboBox>("lotUserFilter"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
  // The open list is named for a screen reader.
  QWidget* list = QApplication::focusWidget();
  ASSERT_TRUE(list && QApplication::activePopupWidget()->isAncestorOf(list)) << describeFocus();
  EXPECT_EQ(QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name), QStringLiteral("Users"));
  press(Qt::Key_Down);
  press(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return showsLotsOf(QStringLiteral("Bob Baker"), oakHillLots()); }));
  EXPECT_EQ(state->lotGridQuery.get(), LotGridQuery(UserLotGridQuery{kBob}));

  // And back to Ann in the new drop-down.
  QTest::mouseClick(shown<QComboBox>("lotUserFilter"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
  press(Qt::Key_Up);
  press(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return showsLotsOf(QStringLiteral("Ann Lee"), {QStringLiteral("P1")}); }));
}

// The user list comes after the page is built: it fills the drop-down the
// page shows, so the keyboard stays in it.
TEST_F(LotGridFilterTest, TheUserListFillsTheDropDownTheUserIsIn) {
  state->setUserQuery(kAnn);
  controller = std::make_shared<LotGridController>(LotGridServices{*db, *store, *state, auth, dispatcher.get()});
  view = new LotGridView(controller, &window);
  view->resize(window.size());
  view->show();
  QPointer<QComboBox> users = view->findChild<QComboBox*>(QStringLiteral("lotUserFilter"));
  ASSERT_NE(users, nullptr);
  ASSERT_EQ(users->count(), 0);
  users->setFocus();
  ASSERT_TRUE(waitUntil([&] { return shown<QComboBox>("lotUserFilter")->count() == 2; }));
  ASSERT_EQ(shown<QComboBox>("lotUserFilter"), users.data());
  EXPECT_EQ(users->currentText(), QStringLiteral("Ann Lee"));
  EXPECT_EQ(QApplication::focusWidget(), users);
}

// On a phone the filters sit behind a button, which shows the filter icon.
TEST_F(LotGridFilterTest, OnAPhoneTheFiltersButtonShowsItsIcon) {
  window.resize(390, 844);
  state->setUserQuery(kAnn);
  open();
  auto* button = shown<QToolButton>("phoneFilterButton");
  ASSERT_NE(button, nullptr);
  const QImage icon = button->icon().pixmap(button->iconSize()).toImage();
  int inked = 0;
  for (int y = 0; y < icon.height(); ++y) {
    for (int x = 0; x < icon.width(); ++x) inked += icon.pixelColor(x, y).alpha() > 128 ? 1 : 0;
  }
  EXPECT_GT(inked, 10);
}

struct ClearCase {
  const char* name;
  std::function<void(LocalState&)> query;
  const char* label;
};

class LotGridClearTest : public LotGridFilterTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(LotGridClearTest, TheCrossShowsTheSignedInUsersLots) {
  GetParam().query(*state);
  open();
  ASSERT_TRUE(waitUntil([&] { return shownLots().size() > 1; }));
  EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("lotGridHeaderLabel"))->text(),
            QString::fromUtf8(GetParam().label));
  QToolButton* clear = shown<QToolButton>("clearLotQuery");
  ASSERT_NE(clear, nullptr);
  // The × lives through its own click: a listener after the page's still hears it.
  bool heard = false;
  QObject::connect(clear, &QToolButton::clicked, [&heard] { heard = true; });
  QTest::mouseClick(clear, Qt::LeftButton);
  EXPECT_TRUE(heard);
  ASSERT_TRUE(waitUntil([&] { return showsLotsOf(QStringLiteral("Ann Lee"), {QStringLiteral("P1")}); }));
  EXPECT_EQ(state->lotGridQuery.get(), LotGridQuery(UserLotGridQuery{kAnn}));
  EXPECT_EQ(shown<QToolButton>("clearLotQuery"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Queries, LotGridClearTest,
    ::testing::Values(
        ClearCase{"Builder", [](LocalState& s) { s.setAccountQuery(100, QStringLiteral("Acme")); }, "Lots for"},
        ClearCase{"Community", [](LocalState& s) { s.setCommunityQuery(kCommunity, QStringLiteral("Oak Hill")); },
                  "Lots in"}),
    [](const ::testing::TestParamInfo<ClearCase>& info) { return std::string(info.param.name); });

// The grid and settings pages on the real route table.
class LotGridRouteTest : public LotGridWorldTest {
 protected:
  void SetUp() override {
    LotGridWorldTest::SetUp();
    // The program always has the attachment store; the notes drawer takes it.
    locator().emplace<AttachmentService>();
    locator().remove<NavigationService>();
    navigation =
        &locator().emplace<NavigationService>(QStringLiteral("/lots"), makeRouteTable({}, lotGridRoutePages()));
    host = std::make_unique<NavigatorHost>(*navigation);
    host->resize(1200, 800);
    host->show();
  }
  void TearDown() override {
    host.reset();
    locator().remove<AttachmentService>();
    LotGridWorldTest::TearDown();
  }
  template <typename View>
  View* shown() const {
    return host->currentPage() ? host->currentPage()->findChild<View*>() : nullptr;
  }
  // The shown grid once it has drawn its data.
  LotGridView* drawnGrid() {
    LotGridView* grid = nullptr;
    waitUntil([&] {
      grid = shown<LotGridView>();
      if (grid) checkModelsBelow(grid);
      auto* controller = locator().find<LotGridController>();
      return grid && controller && controller->status() == LotGridStatus::data && grid->model().rowCount() > 0;
    });
    return grid;
  }
  std::unique_ptr<NavigatorHost> host;
};

TEST_F(LotGridRouteTest, TheGridOpensWhereAVisitElsewhereLeftIt) {
  LotGridView* grid = drawnGrid();
  ASSERT_NE(grid, nullptr);
  QScrollBar* scroll = grid->table()->verticalScrollBar();
  const int left = scroll->maximum() / 2;
  ASSERT_GT(left, 0);
  scroll->setValue(left);
  navigation->push(QStringLiteral("/settings"));
  ASSERT_NE(shown<SettingsView>(), nullptr);
  // Leaving the page removes its controller.
  EXPECT_EQ(locator().find<LotGridController>(), nullptr);
  navigation->back();
  grid = drawnGrid();
  ASSERT_NE(grid, nullptr);
  EXPECT_TRUE(waitUntil([&] { return grid->table()->verticalScrollBar()->value() == left; }))
      << grid->table()->verticalScrollBar()->value();
}

TEST_F(LotGridRouteTest, TheLookSwitchKeepsTheGridWhereItWas) {
  QPointer<LotGridView> before = drawnGrid();
  ASSERT_NE(before, nullptr);
  const int left = before->table()->verticalScrollBar()->maximum() / 3;
  ASSERT_GT(left, 0);
  before->table()->verticalScrollBar()->setValue(left);
  navigation->forgetPageCache();
  navigation->updatePages();
  ASSERT_TRUE(waitUntil([&] { return !before; }));
  LotGridView* after = drawnGrid();
  ASSERT_NE(after, nullptr);
  EXPECT_TRUE(waitUntil([&] { return after->table()->verticalScrollBar()->value() == left; }))
      << after->table()->verticalScrollBar()->value();
}

TEST_F(LotGridRouteTest, TheLookSwitchKeepsTheSettingsPagesNestedPage) {
  navigation->push(QStringLiteral("/settings"));
  QPointer<SettingsView> before = shown<SettingsView>();
  ASSERT_NE(before, nullptr);
  // The columns open first; the menu holds the look switch.
  EXPECT_NE(before->pages()->currentWidget()->objectName(), QStringLiteral("settingsMenu"));
  before->showRoute(SettingsController::kMenuRoute);
  EXPECT_EQ(before->pages()->currentWidget()->objectName(), QStringLiteral("settingsMenu"));
  // The rebuild the look switch makes: new pages, the same controllers.
  navigation->forgetPageCache();
  navigation->updatePages();
  SettingsView* after = nullptr;
  ASSERT_TRUE(waitUntil([&] { return !before && (after = shown<SettingsView>()); }));
  EXPECT_EQ(after->pages()->currentWidget()->objectName(), QStringLiteral("settingsMenu"));
}

}  // namespace
}  // namespace veltrix::test
