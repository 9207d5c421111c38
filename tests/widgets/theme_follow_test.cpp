// Shared widgets built in one look take the other look's colours when the
// look changes while they exist, because their colours come from the one
// application sheet rather than from sheets of their own.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <functional>
#include <memory>

#include "core/observable.h"
#include "widgets/card_section.h"
#include "widgets/colors.h"
#include "widgets/content_frame.h"
#include "widgets/data_grid_style.h"
#include "widgets/dialog_flow.h"
#include "widgets/edit_footer.h"
#include "widgets/editable_text_field.h"
#include "widgets/friendly_date.h"
#include "widgets/icons.h"
#include "widgets/search_choose_field.h"
#include "widgets/section_placeholders.h"
#include "widgets/small_controls.h"
#include "widgets/style_sheet.h"
#include "widgets/theme.h"
#include "widgets/toast.h"
#include "widgets/veltrix_dialog.h"
#include "widgets/watched_list_card.h"

#include "support/app_state_scope.h"
#include "support/look_probes.h"

namespace veltrix {
namespace {

using test::LookProbe;

// The view is made without a parent, so the caller owns it. It has no model either, because only
// its palette is of interest here.
QTableView* grid(const DataGridStyle& style) {
  auto* view = new QTableView;
  applyDataGridConfig(view, dataGridConfig(nullptr, false, style));
  return view;
}

// The caller owns the panel; CallerColoursStayAcrossLooks puts it in a unique_ptr.
QWidget* dialogPanel(const DialogStyle& style) { return buildDialogPanel(QStringLiteral("Title"), nullptr, {}, style); }

// The flag chooses between two sets of colours on the same line edit: true goes with the
// editableField slot, false with editableReadOnly.
QWidget* editable(bool enabled) {
  return new EditableTextField(QStringLiteral("Text"), QStringLiteral("Hint"), 40, enabled);
}

// Only the footer widget of the built result is kept, since the probes look its buttons up by
// object name.
QWidget* editFooter(EditFooterLook look) { return buildEditFooter({.look = look}).footer; }

// A function-local static, so the observable still exists after a probe's lambda has returned the
// label built on it.
Observable<QString>& errorText() {
  static Observable<QString> text(QStringLiteral("Could not save"));
  return text;
}

// An entry holds a label for messages, a builder, the object name of the child to look at, the
// palette role to read and the sheet slot that role should match. An empty object name means the
// built widget itself.
const std::vector<LookProbe>& probes() {
  using R = QPalette::ColorRole;
  // The list holds builders rather than widgets, so nothing is constructed until a running test
  // calls one, and both tests that use the list share this single copy.
  static const std::vector<LookProbe> list = {
      {"counter button", [] { return new CounterButton("Active Lots", "4", {}); }, "", R::Window, "counter"},
      {"counter title", [] { return new CounterButton("Active Lots", "4", {}); }, "counterCount", R::WindowText,
       "counterText"},
      {"counter count", [] { return new CounterButton("Active Lots", "4", {}); }, "counterCount", R::Window,
       "counterCount"},
      {"renamed counter button",
       [] {
         // The object name is replaced after construction, yet the expected slot is still counter,
         // so the sheet's rule for the button must not depend on its object name.
         auto* button = new CounterButton("Total Lots", "9", {});
         button->setObjectName(QStringLiteral("totalLotsButton"));
         return button;
       },
       "", R::Window, "counter"},
      {"icon tile", [] { return iconBuilder(QIcon()); }, "", R::Window, "iconTile"},
      {"empty section message", [] { return buildSectionEmpty(nullptr, glyphs::warning, "None"); },
       "sectionEmptyMessage", R::WindowText, "secondaryText"},
      {"loading message", [] { return buildSectionLoading(); }, "sectionLoadingMessage", R::WindowText,
       "secondaryText"},
      {"editable field", [] { return editable(true); }, "editableTextEdit", R::Base, "editableField"},
      {"read-only field text", [] { return editable(false); }, "editableTextEdit", R::Text, "editableReadOnly"},
      {"dialog", [] { return dialogPanel({}); }, "", R::Window, "dialog"},
      {"dialog title", [] { return dialogPanel({}); }, "dialogTitle", R::Window, "dialogHeader"},
      {"canvas dialog",
       [] {
         // The flag moves the panel's background from the dialog slot to the canvas slot.
         DialogStyle style;
         style.canvasBackground = true;
         return dialogPanel(style);
       },
       "", R::Window, "canvas"},
      {"card section", [] { return new CardSection(new QWidget, "Builders"); }, "cardSection", R::Window, "card"},
      {"friendly date day", [] { return new FriendlyDate(QDateTime::currentDateTimeUtc()); }, "friendlyDateDay",
       R::WindowText, "friendlyDay"},
      {"friendly date time", [] { return new FriendlyDate(QDateTime::currentDateTimeUtc()); }, "friendlyDateTime",
       R::WindowText, "friendlyTime"},
      {"compact chip", [] { return compactChip("Field"); }, "", R::WindowText, "bodyText"},
      {"toast", [] { return new Toast(new QLabel("Saved")); }, "", R::Window, "toast"},
      {"search-and-choose field", [] { return new SearchChooseField("builders", "Builder", glyphs::search, {}, {}); },
       "searchChooseEdit", R::Base, "fieldBackground"},
      {"choice chip", [] { return new SearchChooseField("builders", "Builder", glyphs::search, {}, {}); }, "choiceChip",
       R::Window, "choiceChip"},
      {"plain grid text", [] { return grid(dataGridStyleDefault(nullptr)); }, "", R::Text, "gridText"},
      {"dashboard grid text", [] { return grid(dataGridStyleDashboard(nullptr)); }, "", R::Text, "dashGridText"},
      {"dialog error line", [] { return dialogErrorLine(errorText()); }, "", R::WindowText, "danger"},
      {"detail save button", [] { return editFooter(EditFooterLook::detail); }, "saveChangesButton", R::Button,
       "primary"},
      {"detail cancel button", [] { return editFooter(EditFooterLook::detail); }, "cancelChangesButton", R::ButtonText,
       "primary"},
      {"admin save button", [] { return editFooter(EditFooterLook::admin); }, "filledButton", R::Button, "primary"},
      {"admin cancel button", [] { return editFooter(EditFooterLook::admin); }, "outlinedButton", R::ButtonText,
       "primary"},
  };
  return list;
}

// The look belongs to the whole application, so a test that left it light would change where the
// next one starts. TearDown runs before members are destroyed, so appState still exists while dark
// is put back.
class ThemeFollow : public ::testing::Test {
 protected:
  void TearDown() override { test::applyLook(ThemeMode::dark); }

  // Footers show whether the client is online.
  test::AppStateScope appState;
};

// A widget added to probes() is covered here and in the next test without further code.
TEST_F(ThemeFollow, WidgetsBuiltInOneLookFollowTheNext) { test::expectProbesFollowLooks(probes()); }

TEST_F(ThemeFollow, TheSlotsTheWidgetsUseDifferBetweenTheLooks) {
  // Otherwise the test above could not tell a widget that follows the look
  // from one that kept its first colours. The danger red is the same in both
  // looks by design.
  test::expectSlotsDifferBetweenLooks(probes(), {"danger"});
}

// Covers two ways of overriding the sheet: a colour given to one panel through its style, and a
// global slot changed before the sheet is made.
TEST_F(ThemeFollow, CallerColoursStayAcrossLooks) {
  // Starting in dark makes the first pass of the loop, which is light, a real change for widgets
  // that already exist.
  test::applyLook(ThemeMode::dark);
  DialogStyle style;
  style.background = QColor::fromRgb(0x12, 0x34, 0x56);
  std::unique_ptr<QWidget> panel(dialogPanel(style));
  std::unique_ptr<QWidget> date(new FriendlyDate(QDateTime::currentDateTimeUtc()));
  auto* time = date->findChild<QLabel*>(QStringLiteral("friendlyDateTime"));
  ASSERT_NE(time, nullptr);
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    // The mode is set before the slot is overridden, because switching assigns the look's slots
    // and could replace an earlier override. Applying comes last so that the sheet is made from
    // the overridden value.
    GlobalTheme::setThemeMode(mode);
    // A page may set the time colour for its look before the sheet is made.
    GlobalTheme::friendlyDateTimeColor = QColor::fromRgb(0xAB, 0x10, 0x20);
    GlobalTheme::applyToApplication();
    // Neither widget is ever shown, and Qt normally polishes a widget at its first show, so
    // without these calls the palettes might not hold the sheet's colours yet.
    panel->ensurePolished();
    time->ensurePolished();
    EXPECT_EQ(panel->palette().color(QPalette::Window), style.background);
    EXPECT_EQ(time->palette().color(QPalette::WindowText), GlobalTheme::friendlyDateTimeColor);
  }
}

TEST_F(ThemeFollow, EditableFieldRestylesWhenEditingIsTurnedOn) {
  test::applyLook(ThemeMode::light);
  EditableTextField field(QStringLiteral("Text"), QStringLiteral("Hint"), 40, false);
  auto* edit = field.findChild<QLineEdit*>(QStringLiteral("editableTextEdit"));
  ASSERT_NE(edit, nullptr);
  edit->ensurePolished();
  // One snapshot serves both expectations because the look stays light to the end of the test.
  const auto slots = sheetColors();
  EXPECT_EQ(edit->palette().color(QPalette::Text), slots.value(QStringLiteral("editableReadOnly")));
  // The line edit is already polished, so another ensurePolished would do nothing; the enabling
  // call itself has to bring the new colours in.
  field.setFieldEnabled(true);
  EXPECT_EQ(edit->palette().color(QPalette::Base), slots.value(QStringLiteral("editableField")));
}

}  // namespace
}  // namespace veltrix
