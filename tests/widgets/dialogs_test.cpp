// Dialogs over a real window, offscreen: results, dismissal, modality.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/async.h"
#include "support/accessibility_check.h"
#include "support/focus_recorder.h"
#include "support/test_support.h"
#include "support/user_input.h"
#include "widgets/dialog_flow.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/screen.h"
#include "widgets/search_choose_field.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix {
namespace {

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(1000, 700);
    pageField = new QLineEdit(&window);
    window.show();
    setRootWindow(&window);
  }
  void TearDown() override { setRootWindow(nullptr); }

  QWidget* panel() {
    const auto panels = openDialogPanels();
    return panels.isEmpty() ? nullptr : panels.last();
  }
  // Clicks the barrier at the window's top-left corner, outside any dialog.
  void clickBarrier() {
    QWidget* overlay = panel()->parentWidget();
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(3, 3));
  }

  QWidget window;
  QLineEdit* pageField = nullptr;
};

// Opens a dialog whose action closes it with 42.
QCoro::Task<std::optional<int>> askForNumber(QPushButton* action) {
  auto showing = veltrixDialog<int>({action}, new QLabel(QStringLiteral("Pick")), QStringLiteral("Number"));
  co_return co_await std::move(showing);
}

TEST_F(DialogTest, ClosesWithTheValueItsActionGives) {
  auto* ok = new QPushButton(QStringLiteral("OK"));
  QObject::connect(ok, &QPushButton::clicked, ok, [ok] { closeDialog(ok, 42); });
  QTimer::singleShot(0, [&] { QTest::mouseClick(ok, Qt::LeftButton); });
  EXPECT_EQ(test::runTask(askForNumber(ok)), 42);
  EXPECT_TRUE(openDialogPanels().isEmpty());
}

TEST_F(DialogTest, AClickOnTheBarrierDismissesWithoutAValue) {
  auto* ok = new QPushButton(QStringLiteral("OK"));
  QTimer::singleShot(0, [&] {
    const auto title = panel()->findChild<QLabel*>(QStringLiteral("dialogTitle"));
    EXPECT_EQ(title->text(), QStringLiteral("Number"));
    // A click inside the dialog keeps it open.
    QTest::mouseClick(title, Qt::LeftButton);
    EXPECT_EQ(openDialogPanels().size(), 1);
    clickBarrier();
  });
  EXPECT_EQ(test::runTask(askForNumber(ok)), std::nullopt);
}

TEST_F(DialogTest, CustomModalHasA425WideBodyAndEndsOnEscape) {
  auto* body = new QLabel(QStringLiteral("Delete this builder?"));
  QTimer::singleShot(0, [&] {
    EXPECT_EQ(body->width(), 425);
    QTest::keyClick(panel(), Qt::Key_Escape);
  });
  test::runTask(customModal(new QPushButton(QStringLiteral("Delete")), body, QStringLiteral("Delete")));
  EXPECT_TRUE(openDialogPanels().isEmpty());
}

TEST_F(DialogTest, CustomModalNarrowsItsBodyToAWindowTooNarrowForItAndWidensBack) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->addWidget(new QLineEdit);
  auto* counter = new QLabel(QStringLiteral("0/50"));
  counter->setAlignment(Qt::AlignRight);
  column->addWidget(counter);
  QTimer::singleShot(0, [&] {
    const auto fits = [&] {
      const QRect inPanel(body->mapTo(panel(), QPoint(0, 0)), body->size());
      return panel()->rect().contains(inPanel) && window.rect().contains(panel()->geometry());
    };
    for (const int width : {400, 1000}) {
      window.resize(width, 700);
      EXPECT_TRUE(test::waitUntil([&] { return fits() && body->width() == std::min(425, width - 64); }))
          << width << " px window: body " << body->width() << " px in a " << panel()->width() << " px dialog";
    }
    QTest::keyClick(panel(), Qt::Key_Escape);
  });
  test::runTask(customModal(new QPushButton(QStringLiteral("Save")), body, QStringLiteral("Name")));
}

TEST_F(DialogTest, KeysDoNotReachThePageBelow) {
  auto* input = new QLineEdit;
  // Read while the dialog is open: it deletes its body when it ends.
  QString typed;
  QTimer::singleShot(0, [&] {
    QTest::keyClicks(pageField, QStringLiteral("abc"));
    QTest::keyClicks(input, QStringLiteral("ok"));
    typed = input->text();
    clickBarrier();
  });
  test::runTask(customModal(new QPushButton(QStringLiteral("Save")), input, QStringLiteral("Name")));
  EXPECT_EQ(pageField->text(), QString());
  EXPECT_EQ(typed, QStringLiteral("ok"));
}

TEST_F(DialogTest, DynamicModalKeepsItsWidthAndMinimumHeight) {
  auto* body = new QLabel(QStringLiteral("short"));
  QTimer::singleShot(0, [&] {
    auto* scroll = panel()->findChild<QWidget*>(QStringLiteral("dialogBodyScroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->width(), 600);
    EXPECT_GE(scroll->height(), 100);
    dismissDialog(body);
  });
  DynamicModal modal(&window, QStringLiteral("Report"), body, new QPushButton(QStringLiteral("Close")), 600);
  test::runTask(modal.customModal());
}

TEST_F(DialogTest, ClosingTheWindowEndsTheWait) {
  auto* other = new QWidget;
  other->resize(500, 400);
  other->show();
  QTimer::singleShot(0, [other] { delete other; });
  DynamicModal modal(other, QStringLiteral("Gone"), new QLabel(QStringLiteral("x")), nullptr, 300);
  test::runTask(modal.customModal());
  EXPECT_TRUE(openDialogPanels().isEmpty());
}

// The confirm labels of the app's dialogs, in every confirm style, idle and
// busy, in both looks: no button cuts its label short.
TEST_F(DialogTest, StandardDialogButtonsFitTheirLabels) {
  const QStringList labels = {QStringLiteral("Save"), QStringLiteral("Confirm"), QStringLiteral("Yes, delete"),
                              QStringLiteral("Yes, Delete."), QStringLiteral("Save Changes")};
  for (const ThemeMode mode : {ThemeMode::dark, ThemeMode::light}) {
    GlobalTheme::setThemeMode(mode);
    GlobalTheme::applyToApplication();
    for (const ConfirmStyle style :
         {ConfirmStyle::filled, ConfirmStyle::removal, ConfirmStyle::destructive, ConfirmStyle::dangerText}) {
      for (const QString& label : labels) {
        SCOPED_TRACE((label + QStringLiteral(" style %1 look %2").arg(int(style)).arg(int(mode))).toStdString());
        DialogState state;
        state.enable.set(true);
        StandardDialog dialog;
        dialog.title = QStringLiteral("Confirm");
        dialog.body = new QLabel(QStringLiteral("Sure?"));
        dialog.confirmLabel = label;
        dialog.style = style;
        QTimer::singleShot(0, [&] {
          ASSERT_NE(panel(), nullptr);
          const auto fits = [&] { return panel()->isVisible() && test::buttonsWithClippedLabels(panel()).isEmpty(); };
          EXPECT_EQ(confirmButtonOf(panel())->label(), label);
          EXPECT_TRUE(test::waitUntil(fits)) << test::buttonsWithClippedLabels(panel()).join(u'\n').toStdString();
          state.saving.set(true);
          EXPECT_TRUE(test::waitUntil(fits)) << test::buttonsWithClippedLabels(panel()).join(u'\n').toStdString();
          state.saving.set(false);
          dismissDialog(panel());
        });
        test::runTask(showStandardDialog(std::move(dialog), state));
      }
    }
  }
}

// The places a dialog's type-ahead finds: those holding the typed text.
QCoro::Task<std::vector<Suggestion>> findPlaces(QString text) {
  std::vector<Suggestion> found;
  for (const QString& name :
       {QStringLiteral("North Austin"), QStringLiteral("Northgate"), QStringLiteral("South Lake")}) {
    if (name.contains(text, Qt::CaseInsensitive)) found.push_back({name, name});
  }
  co_return found;
}

// A type-ahead that shows its choice as its owner would.
SearchChooseField* placeField(QWidget* parent, std::optional<QString>& chosen) {
  auto field = std::make_shared<QPointer<SearchChooseField>>();
  *field = new SearchChooseField(
      QStringLiteral("places"), QStringLiteral("Select a place"), glyphs::search, findPlaces,
      [field, &chosen](std::optional<Suggestion> suggestion) {
        chosen = suggestion ? std::optional<QString>(suggestion->name) : std::nullopt;
        if (*field) (*field)->setChoice(chosen);
      },
      parent);
  return *field;
}

// A window with the frame's "Back" button first in Tab order, a page with
// a row of two buttons, and dialogs opened from the first of them, driven
// with keys and clicks as the user gives them.
class DialogKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(1000, 700);
    auto* column = new QVBoxLayout(&window);
    back = new QPushButton(QStringLiteral("Back"), &window);
    back->setProperty(kFrameChromeProperty, true);
    column->addWidget(back);
    pageField = new QLineEdit(&window);
    column->addWidget(pageField);
    auto* row = new QWidget(&window);
    auto* rowLayout = new QHBoxLayout(row);
    opener = new QPushButton(QStringLiteral("Add"), row);
    sibling = new QPushButton(QStringLiteral("Edit"), row);
    rowLayout->addWidget(opener);
    rowLayout->addWidget(sibling);
    column->addWidget(row);
    setRootWindow(&window);
    ASSERT_TRUE(test::showActive(&window));
    opener->setFocus();
    ASSERT_TRUE(test::waitForFocus(opener));
  }
  void TearDown() override {
    for (QWidget* panel : openDialogPanels()) dismissDialog(panel);
    setRootWindow(nullptr);
  }

  // Opens a dialog with the body and a "Save" action that counts its clicks.
  QWidget* open(QWidget* body) {
    save = new QPushButton(QStringLiteral("Save"));
    QObject::connect(save, &QPushButton::clicked, save, [this] { ++saves; });
    spawn(customModal(save, body, QStringLiteral("Place")));
    EXPECT_TRUE(test::waitUntil([] { return !openDialogPanels().isEmpty(); }));
    return openDialogPanels().isEmpty() ? nullptr : openDialogPanels().last();
  }

  QWidget window;
  QPushButton* back = nullptr;
  QLineEdit* pageField = nullptr;
  QPushButton* opener = nullptr;
  QPushButton* sibling = nullptr;
  QPushButton* save = nullptr;
  int saves = 0;
};

TEST_F(DialogKeysTest, TypedKeysReachTheSuggestionListAndDownAndEnterChoose) {
  std::optional<QString> chosen;
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  auto* place = placeField(body, chosen);
  column->addWidget(place);
  open(body);
  ASSERT_TRUE(test::waitForFocus(place->lineEdit())) << test::describeFocus();
  // The dialog opens with the list of every place under the field.
  QWidget* list = test::waitForPopup();
  ASSERT_NE(list, nullptr) << test::describeFocus();
  EXPECT_EQ(list->accessibleName(), QStringLiteral("places"));
  test::typeText(QStringLiteral("nor"));
  EXPECT_EQ(place->lineEdit()->text(), QStringLiteral("nor")) << test::describeFocus();
  ASSERT_TRUE(test::waitUntil([&] {
    return place->suggestionsShown() &&
           place->shownLines() == QStringList({QStringLiteral("North Austin"), QStringLiteral("Northgate")});
  })) << place->shownLines().join(u',').toStdString();
  ASSERT_NE(test::waitForPopup(), nullptr);
  test::pressKey(Qt::Key_Down);
  test::pressKey(Qt::Key_Return);
  EXPECT_EQ(chosen, QStringLiteral("North Austin"));
  EXPECT_EQ(openDialogPanels().size(), 1);
  // The field hands the focus to its chip, not to the page's frame.
  EXPECT_TRUE(test::waitForFocus(place->chipDelete())) << test::describeFocus();
}

TEST_F(DialogKeysTest, EscapeClosesTheOpenListFirstAndTheDialogNext) {
  std::optional<QString> chosen;
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  auto* place = placeField(body, chosen);
  column->addWidget(place);
  open(body);
  ASSERT_NE(test::waitForPopup(), nullptr) << test::describeFocus();
  test::pressKey(Qt::Key_Escape);
  EXPECT_TRUE(test::waitForNoPopup());
  EXPECT_EQ(openDialogPanels().size(), 1);
  EXPECT_TRUE(test::waitForFocus(place->lineEdit())) << test::describeFocus();
  test::pressKey(Qt::Key_Escape);
  EXPECT_TRUE(test::waitUntil([] { return openDialogPanels().isEmpty(); }));
}

TEST_F(DialogKeysTest, KeysAFieldLeavesStayInItsDialog) {
  std::optional<QString> chosen;
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  auto* name = new QLineEdit(body);
  column->addWidget(name);
  auto* place = placeField(body, chosen);
  column->addWidget(place);
  open(body);
  ASSERT_TRUE(test::waitForFocus(name)) << test::describeFocus();
  test::pressKey(Qt::Key_Tab);
  ASSERT_TRUE(test::waitForFocus(place->lineEdit())) << test::describeFocus();
  // Shift for the capital and F5 reach the field, which leaves them.
  test::typeText(QStringLiteral("North"));
  test::pressKey(Qt::Key_F5);
  EXPECT_EQ(place->lineEdit()->text(), QStringLiteral("North"));
  EXPECT_EQ(name->text(), QString());
  EXPECT_EQ(pageField->text(), QString());
  EXPECT_TRUE(test::waitForFocus(place->lineEdit())) << test::describeFocus();
}

TEST_F(DialogKeysTest, TabAndShiftTabGoRoundTheDialog) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  auto* name = new QLineEdit(body);
  auto* note = new QLineEdit(body);
  column->addWidget(name);
  column->addWidget(note);
  open(body);
  ASSERT_TRUE(test::waitForFocus(name)) << test::describeFocus();
  const QList<QWidget*> ring = {note, save, name, note};
  for (QWidget* expected : ring) {
    test::pressKey(Qt::Key_Tab);
    EXPECT_TRUE(test::waitForFocus(expected)) << test::describeFocus();
  }
  for (QWidget* expected : QList<QWidget*>{name, save, note}) {
    test::pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(test::waitForFocus(expected)) << test::describeFocus();
  }
}

TEST_F(DialogKeysTest, TheFocusGoesBackToTheOpenerOrTheNearestControlLeft) {
  open(new QLineEdit);
  test::pressKey(Qt::Key_Escape);
  ASSERT_TRUE(test::waitUntil([] { return openDialogPanels().isEmpty(); }));
  EXPECT_TRUE(test::waitForFocus(opener)) << test::describeFocus();

  QWidget* panel = open(new QLineEdit);
  ASSERT_NE(panel, nullptr);
  delete opener;
  test::pressKey(Qt::Key_Escape);
  ASSERT_TRUE(test::waitUntil([] { return openDialogPanels().isEmpty(); }));
  EXPECT_TRUE(test::waitForFocus(sibling)) << test::describeFocus();
}

TEST_F(DialogKeysTest, AChoiceOpensNoOtherListAndTheNextClickReachesSave) {
  std::optional<QString> first;
  std::optional<QString> second;
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  auto* place = placeField(body, first);
  auto* next = placeField(body, second);
  column->addWidget(place);
  column->addWidget(next);
  open(body);
  ASSERT_NE(test::waitForPopup(), nullptr) << test::describeFocus();
  test::pressKey(Qt::Key_Down);
  test::pressKey(Qt::Key_Return);
  ASSERT_EQ(first, QStringLiteral("North Austin"));
  // The focus goes on to the next field, not to the chip's remove button
  // that would take the next Enter, but the program's move opens no list.
  EXPECT_TRUE(test::waitForFocus(next->lineEdit())) << test::describeFocus();
  // The user did not go to the next list: a search the move asked for would
  // run once the typing pause is over.
  test::passAQuietSpell();
  ASSERT_TRUE(test::waitUntil([&] { return !next->searchAwaited(); }));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << test::describeFocus();
  test::clickOn(save);
  EXPECT_EQ(saves, 1);
  // Going back with Shift+Tab is the user's move: the next list opens.
  test::pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(test::waitForFocus(next->lineEdit())) << test::describeFocus();
  EXPECT_NE(test::waitForPopup(), nullptr);
}

// A choice made in a type-ahead by keys or by mouse, with no input after
// it and Save still off, hands the keys to the drop-down still to choose
// before it: once, straight there, never through the chip's remove button,
// where the next Enter would take the choice back.
TEST_F(DialogKeysTest, AChoiceHandsTheKeysOnceToTheDropDownStillToChoose) {
  for (const bool byMouse : {false, true}) {
    SCOPED_TRACE(byMouse ? "by mouse" : "by keys");
    std::optional<QString> chosen;
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    auto* status = new QComboBox(body);
    status->setAccessibleName(QStringLiteral("Status"));
    status->setPlaceholderText(QStringLiteral("Select a status"));
    status->addItems({QStringLiteral("Started"), QStringLiteral("Done")});
    status->setCurrentIndex(-1);
    column->addWidget(status);
    auto* place = placeField(body, chosen);
    column->addWidget(place);
    QWidget* panel = open(body);
    ASSERT_NE(panel, nullptr);
    // Save waits for every choice.
    save->setEnabled(false);
    ASSERT_TRUE(test::waitForFocus(status)) << test::describeFocus();
    if (byMouse) {
      test::clickOn(place->lineEdit());
    } else {
      test::pressKey(Qt::Key_Tab);
    }
    ASSERT_TRUE(test::waitForFocus(place->lineEdit())) << test::describeFocus();
    test::typeText(QStringLiteral("nor"));
    ASSERT_TRUE(test::waitUntil([&] {
      return place->suggestionsShown() && place->shownLines().value(0) == QStringLiteral("North Austin");
    })) << place->shownLines().join(u',').toStdString();
    test::FocusRecorder focus;
    if (byMouse) {
      auto* list = qobject_cast<QAbstractItemView*>(test::waitForPopup());
      ASSERT_NE(list, nullptr);
      test::clickOnItem(list, list->model()->index(0, 0));
    } else {
      test::pressKey(Qt::Key_Down);
      test::pressKey(Qt::Key_Return);
    }
    ASSERT_TRUE(test::waitUntil([&] { return chosen == QStringLiteral("North Austin"); }));
    EXPECT_TRUE(test::waitForFocus(status)) << test::describeFocus();
    test::passAQuietSpell();
    EXPECT_TRUE(status->hasFocus()) << test::describeFocus();
    EXPECT_THAT(focus.detours(status), ::testing::IsEmpty());
    dismissDialog(panel);
    ASSERT_TRUE(test::waitUntil([] { return openDialogPanels().isEmpty(); }));
  }
}

// A click on a part of the dialog that takes no focus of its own (a chip's
// ×, which Tab reaches but a click does not focus) leaves the keys in the
// dialog, on a control the user sees and a screen reader names: never on
// the unseen layer under the panel, where typed keys go nowhere.
TEST_F(DialogKeysTest, AClickOnAPartThatTakesNoFocusLeavesTheKeysOnANamedControlOfTheDialog) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  auto* name = new QLineEdit(body);
  name->setAccessibleName(QStringLiteral("Name"));
  column->addWidget(name);
  const QPointer<QWidget> chip = new QWidget(body);
  auto* chipRow = new QHBoxLayout(chip);
  chipRow->addWidget(new QLabel(QStringLiteral("North Austin"), chip));
  auto* remove = new QToolButton(chip);
  remove->setText(QStringLiteral("x"));
  remove->setAccessibleName(QStringLiteral("Remove North Austin"));
  chipRow->addWidget(remove);
  QObject::connect(remove, &QToolButton::clicked, chip, [chip] {
    chip->hide();
    chip->deleteLater();
  });
  column->addWidget(chip);
  QWidget* panel = open(body);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(test::waitForFocus(name)) << test::describeFocus();
  test::FocusRecorder focus;
  test::clickOn(remove);
  ASSERT_TRUE(test::waitUntil([&] { return chip.isNull(); }));
  test::passAQuietSpell();
  EXPECT_THAT(focus.faults(panel), ::testing::IsEmpty());
  QWidget* now = QApplication::focusWidget();
  EXPECT_TRUE(now && panel->isAncestorOf(now)) << test::describeFocus();
  test::typeText(QStringLiteral("Oak"));
  EXPECT_EQ(name->text(), QStringLiteral("Oak")) << test::describeFocus();
}

// A confirm button that may not be pressed yet looks it, in both looks:
// its fill and its label both change when it is disabled.
TEST_F(DialogTest, ADisabledConfirmButtonIsDrawnDisabled) {
  for (const ThemeMode mode : {ThemeMode::dark, ThemeMode::light}) {
    GlobalTheme::setThemeMode(mode);
    GlobalTheme::applyToApplication();
    for (const ConfirmStyle style : {ConfirmStyle::filled, ConfirmStyle::destructive}) {
      SCOPED_TRACE(QStringLiteral("style %1 look %2").arg(int(style)).arg(int(mode)).toStdString());
      DialogState state;
      StandardDialog dialog;
      dialog.title = QStringLiteral("Delete team");
      dialog.body = new QLabel(QStringLiteral("Sure?"));
      dialog.confirmLabel = QStringLiteral("Yes, delete");
      dialog.style = style;
      dialog.removalWaitsForEnable = true;
      QTimer::singleShot(0, [&] {
        ASSERT_TRUE(test::waitUntil([&] { return panel() && panel()->isVisible(); }));
        BusyButton* confirm = confirmButtonOf(panel());
        auto* label = confirm->findChild<QLabel*>();
        ASSERT_FALSE(confirm->isEnabled());
        const QImage disabled = confirm->grab().toImage();
        const QColor disabledText = label->palette().color(QPalette::Disabled, label->foregroundRole());
        state.enable.set(true);
        ASSERT_TRUE(confirm->isEnabled());
        const QImage enabled = confirm->grab().toImage();
        const QColor enabledText = label->palette().color(QPalette::Active, label->foregroundRole());
        const QPoint fill(4, confirm->height() / 2);
        EXPECT_NE(disabled.pixelColor(fill), enabled.pixelColor(fill));
        EXPECT_NE(disabledText, enabledText);
        dismissDialog(panel());
      });
      test::runTask(showStandardDialog(std::move(dialog), state));
    }
  }
}

}  // namespace
}  // namespace veltrix
