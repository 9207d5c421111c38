// Enter presses the focused button, as Space does, wherever the button sits:
// a page's push and tool buttons, a dialog's too, and a default button of a
// dialog no more than once; other keys and other controls are left alone,
// and in one of the client's dialogs Enter confirms from a field. When an
// action takes the focused control away, the focus stays on the page. An
// item view's current item (a table's cell, a list's row) and a tab bar's
// current tab are focused for screen readers only while their view or bar
// is, and come back with the keyboard.

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/app_state_scope.h"
#include "support/focus_recorder.h"
#include "support/test_support.h"
#include "support/user_input.h"
#include "widgets/content_frame.h"
#include "widgets/deferred_delete.h"
#include "widgets/detail_page.h"
#include "widgets/dialog_flow.h"
#include "widgets/edit_footer.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/row_widget_list.h"
#include "widgets/screen.h"
#include "widgets/small_controls.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix {
namespace {

struct EnterCase {
  const char* name;
  // Builds the focused control inside the window.
  std::function<QAbstractButton*(QWidget*)> make;
  int key;
  Qt::KeyboardModifiers modifiers;
  int expectedClicks;
};

QAbstractButton* pushButton(QWidget* parent) { return new QPushButton(QStringLiteral("Add Builder"), parent); }
QAbstractButton* toolButton(QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(QStringLiteral("Edit"));
  return button;
}
QAbstractButton* checkableButton(QWidget* parent) {
  auto* button = new QPushButton(QStringLiteral("Hide Completed"), parent);
  button->setCheckable(true);
  return button;
}
QAbstractButton* checkBox(QWidget* parent) { return new QCheckBox(QStringLiteral("HVAC"), parent); }

class EnterPressesTest : public ::testing::TestWithParam<EnterCase> {};

TEST_P(EnterPressesTest, TheFocusedButton) {
  installEnterPressesButtons();
  const EnterCase& c = GetParam();
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  QAbstractButton* button = c.make(&window);
  column->addWidget(button);
  int clicks = 0;
  QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
  ASSERT_TRUE(test::showActive(&window));
  button->setFocus();
  ASSERT_TRUE(test::waitForFocus(button));
  test::pressKey(c.key, c.modifiers);
  EXPECT_EQ(clicks, c.expectedClicks) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EnterPressesTest,
    ::testing::Values(EnterCase{"push button, Return", pushButton, Qt::Key_Return, {}, 1},
                      EnterCase{"push button, keypad Enter", pushButton, Qt::Key_Enter, Qt::KeypadModifier, 1},
                      EnterCase{"push button, Space", pushButton, Qt::Key_Space, {}, 1},
                      EnterCase{"tool button, Return", toolButton, Qt::Key_Return, {}, 1},
                      EnterCase{"checkable button, Return", checkableButton, Qt::Key_Return, {}, 1},
                      EnterCase{"push button, Ctrl+Return", pushButton, Qt::Key_Return, Qt::ControlModifier, 0},
                      EnterCase{"check box, Return", checkBox, Qt::Key_Return, {}, 0}),
    [](const ::testing::TestParamInfo<EnterCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(EnterPresses, ADisabledButtonStaysUnpressedAndADialogsButtonIsPressedOnce) {
  installEnterPressesButtons();
  QDialog dialog;
  auto* column = new QVBoxLayout(&dialog);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
  auto* save = new QPushButton(QStringLiteral("Save"), &dialog);
  column->addWidget(cancel);
  column->addWidget(save);
  int cancels = 0;
  QObject::connect(cancel, &QPushButton::clicked, [&cancels] { ++cancels; });
  ASSERT_TRUE(test::showActive(&dialog));
  cancel->setFocus();
  ASSERT_TRUE(test::waitForFocus(cancel));
  test::pressKey(Qt::Key_Return);
  EXPECT_EQ(cancels, 1);

  QWidget window;
  auto* row = new QVBoxLayout(&window);
  auto* other = new QPushButton(QStringLiteral("Other"), &window);
  auto* off = new QPushButton(QStringLiteral("Off"), &window);
  row->addWidget(other);
  row->addWidget(off);
  int offClicks = 0;
  QObject::connect(off, &QPushButton::clicked, [&offClicks] { ++offClicks; });
  ASSERT_TRUE(test::showActive(&window));
  off->setFocus();
  ASSERT_TRUE(test::waitForFocus(off));
  off->setEnabled(false);
  test::pressKey(Qt::Key_Return);
  EXPECT_EQ(offClicks, 0);
}

// In one of the client's dialogs a focused button answers Enter and Space
// itself, a small tool button too (a chosen value's remove button); Enter
// confirms the dialog only from a field.
TEST(EnterPresses, InADialogTheFocusedButtonTakesEnterAndSpaceAndAFieldConfirms) {
  installEnterPressesButtons();
  QWidget window;
  window.resize(800, 600);
  setRootWindow(&window);
  ASSERT_TRUE(test::showActive(&window));
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  auto* field = new QLineEdit(body);
  auto* remove = new QToolButton(body);
  remove->setText(QStringLiteral("Remove"));
  auto* other = new QPushButton(QStringLiteral("Other"), body);
  column->addWidget(field);
  column->addWidget(remove);
  column->addWidget(other);
  int removes = 0;
  int others = 0;
  QObject::connect(remove, &QToolButton::clicked, [&removes] { ++removes; });
  QObject::connect(other, &QPushButton::clicked, [&others] { ++others; });
  DialogState state;
  state.enable.set(true);
  int confirms = 0;
  StandardDialog dialog;
  dialog.title = QStringLiteral("Add Builder");
  dialog.body = body;
  dialog.confirm = [&confirms]() -> QCoro::Task<bool> {
    ++confirms;
    co_return false;
  };
  auto showing = showStandardDialog(std::move(dialog), state);
  ASSERT_TRUE(test::waitUntil([] { return !openDialogPanels().isEmpty(); }));
  struct Press {
    QWidget* focused;
    int key;
    int removes;
    int others;
    int confirms;
  };
  for (const Press& press : {Press{other, Qt::Key_Return, 0, 1, 0}, Press{other, Qt::Key_Space, 0, 2, 0},
                             Press{remove, Qt::Key_Return, 1, 2, 0}, Press{remove, Qt::Key_Space, 2, 2, 0},
                             Press{field, Qt::Key_Return, 2, 2, 1}}) {
    SCOPED_TRACE(press.focused->metaObject()->className() +
                 std::string(press.key == Qt::Key_Space ? " Space" : " Enter"));
    press.focused->setFocus();
    ASSERT_TRUE(test::waitForFocus(press.focused));
    test::pressKey(press.key);
    EXPECT_EQ(removes, press.removes);
    EXPECT_EQ(others, press.others);
    EXPECT_EQ(confirms, press.confirms);
  }
  test::pressKey(Qt::Key_Escape);
  test::runTask(std::move(showing));
  setRootWindow(nullptr);
}

// A window with the frame's rail first in Tab order and a page after it: a
// field, a part the page builds anew ("Task Filters" in it), a row with
// "Edit" and, last of all, "Save", so that Tab from "Save" goes round to
// the rail.
class FocusStaysOnPageTest : public ::testing::Test {
 public:
  void SetUp() override { build(); }
  // A window of its own each time, the last one gone.
  void build() {
    installFocusStaysOnPage();
    part = nullptr;
    window = std::make_unique<QWidget>();
    window->resize(900, 600);
    auto* row = new QHBoxLayout(window.get());
    auto* rail = new QWidget(window.get());
    rail->setProperty(kFrameChromeProperty, true);
    (new QVBoxLayout(rail))->addWidget(new QPushButton(QStringLiteral("Dashboard"), rail));
    row->addWidget(rail);
    page = new QWidget(window.get());
    column = new QVBoxLayout(page);
    field = new QLineEdit(page);
    field->setAccessibleName(QStringLiteral("Name"));
    column->addWidget(field);
    buildPart();
    auto* actions = new QWidget(page);
    auto* actionRow = new QHBoxLayout(actions);
    edit = new QPushButton(QStringLiteral("Edit"), actions);
    save = new QPushButton(QStringLiteral("Save"), actions);
    actionRow->addWidget(edit);
    actionRow->addWidget(save);
    column->addWidget(actions);
    row->addWidget(page, 1);
    setRootWindow(window.get());
    ASSERT_TRUE(test::showActive(window.get()));
  }
  void TearDown() override {
    for (QWidget* panel : openDialogPanels()) dismissDialog(panel);
    setRootWindow(nullptr);
  }

  // A part shown at once, or as the program builds one: shown once the
  // event loop turns, the old one hidden and deleted then.
  void buildPart(bool showAtOnce = true) {
    auto* fresh = new QWidget(page);
    auto* line = new QHBoxLayout(fresh);
    auto* filters = new QToolButton(fresh);
    filters->setAccessibleName(QStringLiteral("Task Filters"));
    line->addWidget(new QPushButton(QStringLiteral("Hide Completed"), fresh));
    line->addWidget(filters);
    if (part) {
      delete column->replaceWidget(part, fresh);
      if (showAtOnce) {
        delete part;
      } else {
        deleteWhenIdle(part);
      }
    } else {
      column->addWidget(fresh);
    }
    part = fresh;
    if (showAtOnce) fresh->show();
  }
  QWidget* partControl(const QString& name) const {
    for (auto* control : part->findChildren<QAbstractButton*>()) {
      if (control->accessibleName() == name || control->text() == name) return control;
    }
    return nullptr;
  }

  std::unique_ptr<QWidget> window;
  QWidget* page = nullptr;
  QVBoxLayout* column = nullptr;
  QLineEdit* field = nullptr;
  QPointer<QWidget> part;
  QPushButton* edit = nullptr;
  QPushButton* save = nullptr;
};

// What an action does to the focused control, and where the focus must land.
struct FocusLossCase {
  const char* action;
  const char* focused;
  std::function<void(FocusStaysOnPageTest&, QWidget*)> act;
  const char* lands;
};

TEST_F(FocusStaysOnPageTest, AnActionThatTakesTheFocusedControlAwayLeavesTheFocusOnThePage) {
  const FocusLossCase cases[] = {
      {"hidden", "Save", [](FocusStaysOnPageTest&, QWidget* w) { w->hide(); }, "Edit"},
      {"turned off", "Save", [](FocusStaysOnPageTest&, QWidget* w) { w->setEnabled(false); }, "Edit"},
      {"deleted", "Save", [](FocusStaysOnPageTest&, QWidget* w) { delete w; }, "Edit"},
      {"deleted later", "Save", [](FocusStaysOnPageTest&, QWidget* w) { w->deleteLater(); }, "Edit"},
      {"its part built anew", "Task Filters", [](FocusStaysOnPageTest& t, QWidget*) { t.buildPart(); }, "Task Filters"},
  };
  for (const FocusLossCase& c : cases) {
    SCOPED_TRACE(c.action);
    build();
    QWidget* focused = QString::fromUtf8(c.focused) == QStringLiteral("Save") ? save : partControl(c.focused);
    ASSERT_NE(focused, nullptr);
    focused->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitForFocus(focused));
    c.act(*this, focused);
    ASSERT_TRUE(test::waitUntil([&] { return test::focusedName() == QString::fromUtf8(c.lands); }))
        << test::describeFocus();
    EXPECT_TRUE(page->isAncestorOf(QApplication::focusWidget())) << test::describeFocus();
  }
}

TEST_F(FocusStaysOnPageTest, TheUsersOwnMovesAndTheProgramsOwnPlaceStay) {
  // Tab from the last control to the rail is the user's.
  save->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(test::waitForFocus(save));
  test::pressKey(Qt::Key_Tab);
  EXPECT_EQ(test::focusedName(), QStringLiteral("Dashboard"));
  test::passAQuietSpell();
  EXPECT_EQ(test::focusedName(), QStringLiteral("Dashboard"));
  ASSERT_TRUE(test::tabUntil([&] { return QApplication::focusWidget() == field; })) << test::describeFocus();
  // The page gives the focus a place of its own as the control goes.
  save->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(test::waitForFocus(save));
  save->hide();
  field->setFocus(Qt::OtherFocusReason);
  test::passAQuietSpell();
  EXPECT_EQ(QApplication::focusWidget(), field) << test::describeFocus();
}

// What happens between the program giving the focus to a control that
// shows only once the event loop turns and the turn, and where it lands.
struct BeforeShownCase {
  const char* meanwhile;
  std::function<void(FocusStaysOnPageTest&)> act;
  const char* lands;
};

TEST_F(FocusStaysOnPageTest, AControlAboutToShowTakesTheFocusUnlessItWasPlacedElsewhereMeanwhile) {
  const BeforeShownCase cases[] = {
      {"nothing", [](FocusStaysOnPageTest&) {}, "Apply"},
      {"the focused control hidden", [](FocusStaysOnPageTest& t) { t.field->hide(); }, "Apply"},
      // Tab goes past the control not shown yet.
      {"the user's Tab", [](FocusStaysOnPageTest&) { test::pressKey(Qt::Key_Tab); }, "Task Filters"},
      {"the program's own place", [](FocusStaysOnPageTest& t) { t.edit->setFocus(Qt::OtherFocusReason); }, "Edit"},
  };
  for (const BeforeShownCase& c : cases) {
    SCOPED_TRACE(c.meanwhile);
    build();
    field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitForFocus(field));
    auto* apply = new QPushButton(QStringLiteral("Apply"), page);
    column->insertWidget(1, apply);
    ASSERT_FALSE(apply->isVisible());
    placeFocus(apply);
    c.act(*this);
    ASSERT_TRUE(test::waitUntil([&] { return apply->isVisible(); }));
    EXPECT_TRUE(test::waitUntil([&] { return test::focusedName().toStdString() == c.lands; })) << test::describeFocus();
    // Where it stays, not where it passes.
    test::passAQuietSpell();
    EXPECT_EQ(test::focusedName().toStdString(), c.lands) << test::describeFocus();
  }
}

// The part of the control given the focus is built anew again before the
// control showed, as a row of chips is for each answer it depends on: the
// control built in its stead takes the focus, also when the focused control
// goes meanwhile.
TEST_F(FocusStaysOnPageTest, AControlBuiltAnewBeforeItShowedHandsTheFocusToTheOneInItsStead) {
  for (const bool focusedControlGoes : {false, true}) {
    SCOPED_TRACE(focusedControlGoes ? "the focused control goes" : "the focused control stays");
    build();
    save->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitForFocus(save));
    buildPart(false);
    QWidget* placed = partControl(QStringLiteral("Task Filters"));
    ASSERT_FALSE(placed->isVisible());
    placeFocus(placed);
    if (focusedControlGoes) save->hide();
    buildPart(false);
    ASSERT_TRUE(test::waitUntil([&] { return part->isVisible(); }));
    EXPECT_TRUE(test::waitForFocus(partControl(QStringLiteral("Task Filters")))) << test::describeFocus();
  }
}

// A button whose show waits until the test lets it: a control the program
// built, which shows as late as a busy machine lets it.
class LateButton : public QPushButton {
 public:
  using QPushButton::QPushButton;
  void setVisible(bool visible) override {
    asked_ = asked_ || visible;
    if (!visible || !held_) QPushButton::setVisible(visible);
  }
  bool askedToShow() const { return asked_; }
  void letShow() {
    held_ = false;
    if (asked_) QPushButton::setVisible(true);
  }

 private:
  bool held_ = true;
  bool asked_ = false;
};

// The control given the focus before it shows takes it when it shows,
// however late that is, or hands it to the control built in its stead
// when it goes before it showed.
TEST_F(FocusStaysOnPageTest, AControlThatShowsLateTakesTheFocusOrHandsItToTheOneBuiltInItsStead) {
  for (const bool builtAgain : {false, true}) {
    SCOPED_TRACE(builtAgain ? "built again before it showed" : "shown late");
    build();
    field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitForFocus(field));
    auto* apply = new LateButton(QStringLiteral("Apply"), page);
    column->insertWidget(1, apply);
    placeFocus(apply);
    ASSERT_TRUE(test::waitUntil([&] { return apply->askedToShow(); }));
    test::letSecondsPass();
    EXPECT_EQ(QApplication::focusWidget(), field) << test::describeFocus();
    QWidget* lands = apply;
    if (builtAgain) {
      lands = new QPushButton(QStringLiteral("Apply"), page);
      column->insertWidget(1, lands);
      delete apply;
    } else {
      apply->letShow();
    }
    EXPECT_TRUE(test::waitForFocus(lands)) << test::describeFocus();
  }
}

// The user moving the focus while a control is still to show ends the
// wait: the control showing later does not take the focus back.
TEST_F(FocusStaysOnPageTest, TheFocusTheUserMovedWhileAControlWasLateStaysWhereTheyPutIt) {
  field->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(test::waitForFocus(field));
  auto* apply = new LateButton(QStringLiteral("Apply"), page);
  column->addWidget(apply);
  placeFocus(apply);
  ASSERT_TRUE(test::waitUntil([&] { return apply->askedToShow(); }));
  test::pressKey(Qt::Key_Tab);
  QWidget* moved = QApplication::focusWidget();
  ASSERT_NE(moved, field) << test::describeFocus();
  ASSERT_NE(moved, nullptr);
  apply->letShow();
  ASSERT_TRUE(test::waitUntil([&] { return apply->isVisible(); }));
  // Where it stays, not where it passes.
  test::passAQuietSpell();
  EXPECT_EQ(QApplication::focusWidget(), moved) << test::describeFocus();
}

// In a dialog the focus stays in the dialog, and goes back to the opener
// built anew while the dialog was open.
TEST_F(FocusStaysOnPageTest, InADialogTheFocusStaysInItAndGoesBackToTheOpenerBuiltAnew) {
  QWidget* filters = partControl(QStringLiteral("Task Filters"));
  filters->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(test::waitForFocus(filters));
  auto* body = new QWidget;
  auto* lines = new QVBoxLayout(body);
  auto* name = new QLineEdit(body);
  name->setAccessibleName(QStringLiteral("Task name"));
  auto* remove = new QToolButton(body);
  remove->setAccessibleName(QStringLiteral("Remove Walk"));
  lines->addWidget(name);
  lines->addWidget(remove);
  auto* done = new QPushButton(QStringLiteral("Done"));
  spawn(customModal(done, body, QStringLiteral("Task Filters")));
  ASSERT_TRUE(test::waitUntil([] { return !openDialogPanels().isEmpty(); }));
  QWidget* panel = openDialogPanels().last();
  remove->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(test::waitForFocus(remove));
  delete remove;
  ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() != nullptr; })) << test::describeFocus();
  EXPECT_TRUE(panel->isAncestorOf(QApplication::focusWidget())) << test::describeFocus();
  buildPart();
  test::pressKey(Qt::Key_Escape);
  ASSERT_TRUE(test::waitUntil([] { return openDialogPanels().isEmpty(); }));
  EXPECT_TRUE(test::waitForFocus(partControl(QStringLiteral("Task Filters")))) << test::describeFocus();
}

// What a screen reader hears of an item view's items: the one it hears as
// focused and the ones it hears as selected, by name.
struct HeardItems {
  QStringList focused;
  QStringList selected;
  bool operator==(const HeardItems&) const = default;
};

void PrintTo(const HeardItems& heard, std::ostream* out) {
  *out << "focused {" << heard.focused.join(QStringLiteral(", ")).toStdString() << "} selected {"
       << heard.selected.join(QStringLiteral(", ")).toStdString() << "}";
}

HeardItems heardItems(QAbstractItemView* view) {
  HeardItems heard;
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(view);
  if (!face) return heard;
  const QAbstractItemModel* model = view->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    for (int column = 0; column < model->columnCount(); ++column) {
      // Qt's views show cells; a row-widget list shows its rows as children.
      QAccessibleInterface* item =
          face->tableInterface() ? face->tableInterface()->cellAt(row, column) : (column ? nullptr : face->child(row));
      if (!item) continue;
      if (item->state().focused) heard.focused << item->text(QAccessible::Name);
      if (item->state().selected) heard.selected << item->text(QAccessible::Name);
    }
  }
  return heard;
}

QStandardItemModel* namedRows(int rows, int columns, QObject* parent) {
  auto* model = new QStandardItemModel(rows, columns, parent);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      model->setItem(row, column,
                     new QStandardItem(columns == 1 ? QStringLiteral("row %1").arg(row)
                                                    : QStringLiteral("%1,%2").arg(row).arg(column)));
    }
  }
  return model;
}

QAbstractItemView* keyboardTable(QWidget* parent) {
  auto* table = new QTableView(parent);
  table->setModel(namedRows(3, 3, table));
  setUpKeyboardTable(table, QAbstractItemView::SingleSelection);
  return table;
}

QAbstractItemView* plainList(QWidget* parent) {
  auto* list = new QListView(parent);
  list->setModel(namedRows(3, 1, list));
  keepItemFocusWithView(list);
  return list;
}

QAbstractItemView* listOfSeveralChosen(QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->addItems({QStringLiteral("row 0"), QStringLiteral("row 1"), QStringLiteral("row 2")});
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  keepItemFocusWithView(list);
  return list;
}

QAbstractItemView* iconStrip(QWidget* parent) {
  auto* strip = new QListView(parent);
  strip->setViewMode(QListView::IconMode);
  strip->setFlow(QListView::LeftToRight);
  strip->setSelectionMode(QAbstractItemView::NoSelection);
  strip->setModel(namedRows(3, 1, strip));
  keepItemFocusWithView(strip);
  return strip;
}

// Each row holds a button, which Tab reaches next from the list.
QAbstractItemView* rowWidgetList(QWidget* parent) {
  auto* list = new RowWidgetList(parent);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  QStandardItemModel* model = namedRows(3, 1, list);
  list->setModel(model);
  for (int row = 0; row < 3; ++row) {
    auto* widget = new QWidget;
    auto* line = new QHBoxLayout(widget);
    line->addWidget(new QPushButton(QStringLiteral("Remove row %1").arg(row), widget));
    list->setRowWidget(model->index(row, 0), widget);
  }
  return list;
}

struct ItemViewCase {
  const char* name;
  std::function<QAbstractItemView*(QWidget*)> make;
  // The keys pressed in the view once Tab has reached it.
  std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
  HeardItems inside;
};

void PrintTo(const ItemViewCase& c, std::ostream* out) { *out << c.name; }

class LeftItemFocusTest : public ::testing::TestWithParam<ItemViewCase> {};

// A screen reader hears the view's current item as focused while the view
// has the keyboard, not after Tab has left it; Shift+Tab back finds the
// same item current and the same items selected.
TEST_P(LeftItemFocusTest, IsFocusedOnlyWhileItsViewIs) {
  const ItemViewCase& c = GetParam();
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* before = new QPushButton(QStringLiteral("Before"), &window);
  column->addWidget(before);
  QAbstractItemView* view = c.make(&window);
  column->addWidget(view);
  column->addWidget(new QPushButton(QStringLiteral("After"), &window));
  ASSERT_TRUE(test::showActive(&window));
  before->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(test::waitForFocus(before));

  test::pressKey(Qt::Key_Tab);
  ASSERT_TRUE(test::waitForFocus(view)) << test::describeFocus();
  for (const auto& [key, modifiers] : c.keys) test::pressKey(key, modifiers);
  ASSERT_EQ(heardItems(view), c.inside);
  const QModelIndex current = view->currentIndex();

  test::pressKey(Qt::Key_Tab);
  ASSERT_TRUE(test::waitUntil([view] { return !view->hasFocus(); })) << test::describeFocus();
  EXPECT_EQ(heardItems(view), (HeardItems{{}, c.inside.selected})) << "Tab has left the view";

  test::pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_TRUE(test::waitForFocus(view)) << test::describeFocus();
  EXPECT_EQ(heardItems(view), c.inside);
  EXPECT_EQ(view->currentIndex(), current);
}

INSTANTIATE_TEST_SUITE_P(
    Views, LeftItemFocusTest,
    ::testing::Values(
        ItemViewCase{"keyboard table", keyboardTable, {{Qt::Key_Down, {}}, {Qt::Key_Right, {}}}, {{"1,1"}, {"1,1"}}},
        ItemViewCase{"list", plainList, {{Qt::Key_Down, {}}}, {{"row 1"}, {"row 1"}}},
        ItemViewCase{"list of several chosen",
                     listOfSeveralChosen,
                     {{Qt::Key_Down, {}}, {Qt::Key_Down, Qt::ShiftModifier}},
                     {{"row 2"}, {"row 1", "row 2"}}},
        ItemViewCase{"icon strip without selection", iconStrip, {{Qt::Key_Right, {}}}, {{"row 1"}, {}}},
        ItemViewCase{"row widget list", rowWidgetList, {{Qt::Key_Down, {}}}, {{"row 1"}, {"row 1"}}}),
    [](const ::testing::TestParamInfo<ItemViewCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// Rows replaced while the keyboard was away: the item at the same place
// comes back current.
TEST(LeftItemFocus, ComesBackAtTheSamePlaceWhenTheRowsWereReplaced) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* list = new QListView(&window);
  QStandardItemModel* model = namedRows(3, 1, list);
  list->setModel(model);
  keepItemFocusWithView(list);
  column->addWidget(list);
  auto* after = new QPushButton(QStringLiteral("After"), &window);
  column->addWidget(after);
  ASSERT_TRUE(test::showActive(&window));
  list->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(test::waitForFocus(list));
  test::pressKey(Qt::Key_Down);
  ASSERT_EQ(heardItems(list).focused, QStringList{QStringLiteral("row 1")});
  test::pressKey(Qt::Key_Tab);
  ASSERT_TRUE(test::waitForFocus(after)) << test::describeFocus();

  model->clear();
  for (const char* name : {"new 0", "new 1", "new 2"}) model->appendRow(new QStandardItem(QString::fromUtf8(name)));
  test::pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_TRUE(test::waitForFocus(list)) << test::describeFocus();
  // Qt renews its accessible items after a reset only for a running screen
  // reader, so the view's cursor is what the test can ask.
  EXPECT_EQ(list->currentIndex().data().toString(), QStringLiteral("new 1"));
}

// The tabs of a bar as a screen reader hears them: each one's name, then
// the focused ones and the selected ones.
struct HeardTabs {
  QStringList names;
  QStringList focused;
  QStringList selected;
  bool operator==(const HeardTabs&) const = default;
};

void PrintTo(const HeardTabs& heard, std::ostream* out) {
  *out << "tabs {" << heard.names.join(QStringLiteral(", ")).toStdString() << "} focused {"
       << heard.focused.join(QStringLiteral(", ")).toStdString() << "} selected {"
       << heard.selected.join(QStringLiteral(", ")).toStdString() << "}";
}

HeardTabs heardTabs(QTabBar* bar) {
  HeardTabs heard;
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(bar);
  if (!face) return heard;
  for (int index = 0; index < face->childCount(); ++index) {
    QAccessibleInterface* tab = face->child(index);
    if (!tab || tab->role() != QAccessible::PageTab) continue;
    const QString name = tab->text(QAccessible::Name);
    heard.names << name;
    if (tab->state().focused) heard.focused << name;
    if (tab->state().selected) heard.selected << name;
  }
  return heard;
}

struct TabBarCase {
  const char* name;
  // Puts a bar with the tabs "One" and "Two" in the column and returns it.
  std::function<QTabBar*(QWidget*, QVBoxLayout*)> make;
};

QTabBar* plainTabBar(QWidget* window, QVBoxLayout* column) {
  auto* bar = new QTabBar(window);
  bar->addTab(QStringLiteral("One"));
  bar->addTab(QStringLiteral("&Two"));
  column->addWidget(bar);
  keepTabFocusWithBar(bar);
  return bar;
}

QTabBar* tabWidgetsBar(QWidget* window, QVBoxLayout* column) {
  auto* tabs = new QTabWidget(window);
  tabs->addTab(new QWidget(tabs), QStringLiteral("One"));
  tabs->addTab(new QWidget(tabs), QStringLiteral("&Two"));
  column->addWidget(tabs);
  keepTabFocusWithBar(tabs->tabBar());
  return tabs->tabBar();
}

void PrintTo(const TabBarCase& c, std::ostream* out) { *out << c.name; }

class LeftTabFocusTest : public ::testing::TestWithParam<TabBarCase> {};

// The current tab is heard as focused while its bar has the keyboard and
// as selected all along; Shift+Tab back finds the same tab current.
TEST_P(LeftTabFocusTest, IsFocusedOnlyWhileItsBarIs) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* before = new QPushButton(QStringLiteral("Before"), &window);
  column->addWidget(before);
  QTabBar* bar = GetParam().make(&window, column);
  column->addWidget(new QPushButton(QStringLiteral("After"), &window));
  ASSERT_TRUE(test::showActive(&window));
  const QStringList names{QStringLiteral("One"), QStringLiteral("Two")};
  EXPECT_EQ(heardTabs(bar), (HeardTabs{names, {}, {"One"}})) << "before the keyboard came";
  before->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(test::waitForFocus(before));

  test::pressKey(Qt::Key_Tab);
  ASSERT_TRUE(test::waitForFocus(bar)) << test::describeFocus();
  test::pressKey(Qt::Key_Right);
  ASSERT_EQ(heardTabs(bar), (HeardTabs{names, {"Two"}, {"Two"}}));

  test::pressKey(Qt::Key_Tab);
  ASSERT_TRUE(test::waitUntil([bar] { return !bar->hasFocus(); })) << test::describeFocus();
  EXPECT_EQ(heardTabs(bar), (HeardTabs{names, {}, {"Two"}})) << "Tab has left the bar";

  test::pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_TRUE(test::waitForFocus(bar)) << test::describeFocus();
  EXPECT_EQ(heardTabs(bar), (HeardTabs{names, {"Two"}, {"Two"}}));
  EXPECT_EQ(bar->currentIndex(), 1);
}

INSTANTIATE_TEST_SUITE_P(Bars, LeftTabFocusTest,
                         ::testing::Values(TabBarCase{"tab_bar", plainTabBar},
                                           TabBarCase{"tab_widgets_bar", tabWidgetsBar}),
                         [](const ::testing::TestParamInfo<TabBarCase>& info) { return std::string(info.param.name); });

// A control the program or the keys give the focus to, out of view in a
// scrolled area, is scrolled into view as the focus comes: the focus never
// rests on a control the user cannot see.
TEST(FocusInView, AControlGivenTheFocusOutOfViewIsScrolledIntoView) {
  installFocusStaysOnPage();
  struct Case {
    const char* name;
    std::function<void(QWidget*)> focus;
  };
  const Case cases[] = {
      {"placed by the program", [](QWidget* w) { placeFocus(w); }},
      {"set by a page", [](QWidget* w) { w->setFocus(Qt::OtherFocusReason); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    window.resize(400, 300);
    auto* column = new QVBoxLayout(&window);
    auto* area = new QScrollArea(&window);
    area->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    auto* top = new QPushButton(QStringLiteral("Edit information"), content);
    rows->addWidget(top);
    rows->addSpacing(1500);
    auto* bottom = new QPushButton(QStringLiteral("Save Changes"), content);
    rows->addWidget(bottom);
    area->setWidget(content);
    column->addWidget(area);
    ASSERT_TRUE(test::showActive(&window));
    bottom->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitForFocus(bottom));
    ASSERT_TRUE(test::waitUntil([&] { return test::drawnInView(bottom); }));
    ASSERT_FALSE(test::drawnInView(top));

    test::FocusRecorder focus;
    c.focus(top);
    ASSERT_TRUE(test::waitForFocus(top)) << test::describeFocus();
    EXPECT_THAT(focus.faults(&window), ::testing::IsEmpty());
    EXPECT_TRUE(test::drawnInView(top));
  }
}

// A page edited in place, as the detail pages are: an edit button that
// stays, fields built anew whenever the edit starts or ends (a turn later,
// as the pages do), a list of another card, and the footer's Cancel and
// Save, which the test answers for the controller.
class EditedPage : public DetailPage {
 public:
  EditedPage() : DetailPage(QStringLiteral("editedPage")) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    editButton = new QPushButton(QStringLiteral("Edit information"), body);
    QObject::connect(editButton, &QPushButton::clicked, this, [this] { setEditing(!editing); });
    column->addWidget(editButton);
    fields = new QWidget(body);
    new QVBoxLayout(fields);
    column->addWidget(fields);
    auto* markets = new QListWidget(body);
    markets->setAccessibleName(QStringLiteral("Related Markets"));
    markets->addItems({QStringLiteral("Austin"), QStringLiteral("Dallas")});
    column->addWidget(markets);
    setFrame(buildDetailHeader(glyphs::builders, QStringLiteral("Builder")), body,
             buildEditFooter(
                 {}, [this] { setEditing(false); }, [this] { startSave(); }));
    buildFields();
  }

  void setEditing(bool on) {
    editing = on;
    refreshFooter();
    QTimer::singleShot(0, this, [this] { buildFields(); });
  }
  void startSave() {
    saving = true;
    refreshFooter();
  }
  // The controller's answer: the edit ends, or goes on after a refusal.
  void answer(bool saved) {
    if (saved) editing = false;
    saving = false;
    refreshFooter();
    if (saved) QTimer::singleShot(0, this, [this] { buildFields(); });
  }
  void refreshFooter() override {
    showEditState({.editing = editing, .saving = saving, .canSave = editing && !saving});
  }
  QWidget* editHome() const override { return editButton; }

  bool editing = false;
  bool saving = false;
  QPushButton* editButton = nullptr;
  QWidget* fields = nullptr;

 private:
  void buildFields() {
    for (QWidget* old : fields->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      old->hide();
      old->deleteLater();
    }
    auto* name = new QLineEdit(fields);
    name->setAccessibleName(QStringLiteral("Name"));
    name->setReadOnly(!editing);
    fields->layout()->addWidget(name);
  }
};

struct EditEndCase {
  const char* name;
  // Presses the footer's button by Space and answers as the controller would.
  std::function<void(EditedPage&)> end;
  bool toSave;
};

// Ending an edit by Save Changes or Cancel Changes, pressed by Space, moves
// the keys once, straight to where they land (the edit button, or Save
// after a refused save): never through the frame's rail, Cancel or a row of
// another card on the way, each of which a screen reader would announce.
TEST(EditFocus, EndingAnEditMovesTheKeysOnceStraightToWhereTheyLand) {
  installFocusStaysOnPage();
  test::AppStateScope appState;
  const EditEndCase cases[] = {
      {"saved",
       [](EditedPage& page) {
         page.saveButton()->setFocus(Qt::TabFocusReason);
         test::pressKey(Qt::Key_Space);
         ASSERT_TRUE(test::waitUntil([&] { return page.saving; }));
         test::passAQuietSpell();
         page.answer(true);
       },
       false},
      {"refused",
       [](EditedPage& page) {
         page.saveButton()->setFocus(Qt::TabFocusReason);
         test::pressKey(Qt::Key_Space);
         ASSERT_TRUE(test::waitUntil([&] { return page.saving; }));
         test::passAQuietSpell();
         page.answer(false);
       },
       true},
      {"cancelled",
       [](EditedPage& page) {
         page.cancelButton()->setFocus(Qt::TabFocusReason);
         test::pressKey(Qt::Key_Space);
       },
       false},
  };
  for (const EditEndCase& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    window.resize(900, 600);
    auto* row = new QHBoxLayout(&window);
    auto* rail = new QWidget(&window);
    rail->setProperty(kFrameChromeProperty, true);
    (new QVBoxLayout(rail))->addWidget(new QPushButton(QStringLiteral("Dashboard"), rail));
    row->addWidget(rail);
    auto* page = new EditedPage;
    row->addWidget(page, 1);
    ASSERT_TRUE(test::showActive(&window));
    page->setEditing(true);
    ASSERT_TRUE(test::waitUntil([&] { return page->saveButton()->isEnabled(); }));
    QWidget* pressed = QString::fromUtf8(c.name) == QStringLiteral("cancelled")
                           ? static_cast<QWidget*>(page->cancelButton())
                           : page->saveButton();
    pressed->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitForFocus(pressed));

    test::FocusRecorder focus;
    c.end(*page);
    if (::testing::Test::HasFatalFailure()) return;
    QWidget* landing = c.toSave ? static_cast<QWidget*>(page->saveButton()) : page->editButton;
    ASSERT_TRUE(test::waitForFocus(landing)) << test::describeFocus();
    test::passAQuietSpell();
    EXPECT_EQ(QApplication::focusWidget(), landing) << test::describeFocus();
    EXPECT_THAT(focus.detours(landing), ::testing::IsEmpty());
  }
}

}  // namespace
}  // namespace veltrix
