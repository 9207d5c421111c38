// Long names and a notice left open, over the running client, as a user
// meets them: a builder named as long as its dialog allows never holds the
// window wider than the screen, on its page or after it; a read-only field
// shows the start of a long value; the notice of a saved report, left open,
// never takes a click or a key meant for the page below it.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "app/veltrix_app.h"
#include "app_fixture.h"
#include "controllers/local_state.h"
#include "controllers/navigation_service.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "fake_service/sample_data.h"
#include "helpers/storage_extensions.h"
#include "longest_names.h"
#include "modules/dashboard/report_downloads.h"
#include "navigation/build_desktop.h"
#include "support/layout_check.h"
#include "support/scripted_file_chooser.h"
#include "support/test_support.h"
#include "support/user_input.h"
#include "widgets/content_frame.h"
#include "widgets/editable_text_field.h"
#include "widgets/keyboard.h"
#include "widgets/save_file_chooser.h"
#include "widgets/small_controls.h"
#include "widgets/toast.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix {
namespace {

using test::waitUntil;

// The screens a window is given, as large as they are.
const QSize kScreens[] = {{1440, 900}, {900, 700}};

// A click where the widget is drawn, as the pointer gives it: the window
// hands it to whatever it shows at that point, the widget or what covers it.
void clickWhereShown(QWidget* widget) {
  ASSERT_NE(widget, nullptr);
  // A click where the control stood before a pending layout (the window
  // just resized), or on it while its page still loads, would be lost.
  const QPointer<QWidget> target(widget);
  ASSERT_TRUE(test::settleLayouts());
  ASSERT_TRUE(waitUntil([&] { return !target || target->isEnabled(); }));
  ASSERT_FALSE(target.isNull()) << "gone before it could be clicked";
  ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
  QWidget* window = widget->window();
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    widget->mapTo(window, widget->rect().center()));
  QApplication::processEvents();
}

// How well an icon button's glyph stands out from what is drawn around it:
// read over the glyph's own box, not the button's edges.
double glyphContrast(QAbstractButton* button) {
  QRect glyph(QPoint(0, 0), button->iconSize());
  glyph.moveCenter(button->rect().center());
  return test::strongestContrast(button, glyph);
}

// The shown control of that name (its text or accessible name) below the root.
template <class Control = QAbstractButton>
Control* shownControl(QWidget* root, const QString& name) {
  for (Control* control : root->findChildren<Control*>()) {
    if (!control->isVisible()) continue;
    const auto* button = qobject_cast<QAbstractButton*>(control);
    if (control->accessibleName() == name || (button && button->text() == name)) return control;
  }
  return nullptr;
}

class LongNameTest : public test::SampleClientTest {
 protected:
  QWidget* content() const { return frame() ? frame()->page() : page(); }

  // Each control the window shows lies inside it: none drawn off screen.
  QStringList controlsOffScreen() const {
    QStringList off;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
      if (!button->isVisible()) continue;
      const QRect drawn(button->mapTo(window, QPoint(0, 0)), button->size());
      if (!window->rect().contains(drawn)) off << button->accessibleName() + QLatin1Char(' ') + button->text();
    }
    return off;
  }

  // The window given the screen keeps to it, and so do its controls.
  void expectWindowFits(const QSize& screen, const char* where) {
    ASSERT_TRUE(test::settleLayouts());
    EXPECT_EQ(window->size(), screen) << where;
    EXPECT_TRUE(controlsOffScreen().isEmpty()) << where << ": " << controlsOffScreen().join(", ").toStdString();
  }
};

// A builder named with all the 100 characters its dialog takes, made
// through the dialog, whose page then opens: the window keeps to the screen
// with the page and after it, the title ends in "…" and its tooltip and
// screen readers have the whole name.
TEST_F(LongNameTest, ABuilderNamedAsLongAsItsDialogAllowsNeverWidensTheWindow) {
  const QString name = test::longestName(QStringLiteral("Acme Homes of the Hill Country"));
  ASSERT_EQ(name.size(), test::kLongestName);
  clickWhereShown(window->findChild<QWidget*>(QStringLiteral("rail:/accounts")));
  ASSERT_TRUE(waitUntil([&] { return shownControl(content(), QStringLiteral("New Builder")) != nullptr; }));
  clickWhereShown(shownControl(content(), QStringLiteral("New Builder")));
  ASSERT_TRUE(waitUntil([] { return !openDialogPanels().isEmpty(); }));
  auto* nameField = openDialogPanels().last()->findChild<QLineEdit*>(QStringLiteral("builderNameField"));
  ASSERT_TRUE(test::waitForFocus(nameField)) << test::describeFocus();
  test::typeText(name + QStringLiteral(" and more"));
  EXPECT_EQ(nameField->text(), name) << "the dialog stops at its limit";
  // On to the market, chosen by its first letters.
  test::pressKey(Qt::Key_Return);
  test::typeText(QStringLiteral("Aus"));
  test::pressKey(Qt::Key_Down);
  test::pressKey(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([] {
    auto* save = shownControl(openDialogPanels().last(), QStringLiteral("Save"));
    return save && save->isEnabled();
  })) << test::describeFocus();
  clickWhereShown(shownControl(openDialogPanels().last(), QStringLiteral("Save")));
  ContentHeader* header = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    header = content()->findChild<ContentHeader*>();
    return openDialogPanels().isEmpty() && currentPath() == QStringLiteral("/accounts/detail") && header &&
           header->title().endsWith(name);
  }));

  for (const QSize& screen : kScreens) {
    SCOPED_TRACE(testing::Message() << screen.width() << "x" << screen.height());
    window->resize(screen);
    expectWindowFits(screen, "with the builder's page");
    auto* title = header->findChild<ElidingLabel*>(QStringLiteral("contentHeaderTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->text().endsWith(QStringLiteral("…"))) << title->text().toStdString();
    EXPECT_EQ(title->toolTip(), QStringLiteral("Builders / ") + name);
    EXPECT_EQ(title->accessibleName(), QStringLiteral("Builders / ") + name);
  }
  clickWhereShown(window->findChild<QWidget*>(QStringLiteral("rail:/lots")));
  ASSERT_TRUE(waitUntil([&] { return currentPath() == QStringLiteral("/lots"); }));
  for (const QSize& screen : kScreens) {
    window->resize(screen);
    expectWindowFits(screen, "after leaving the builder's page");
  }
}

// The client over the sample world whose records have the longest names,
// signed in as a user of a long name and address.
class LongestNamesTest : public LongNameTest {
 protected:
  void shapeSampleWorld() override {
    test::giveLongestNames(service);
    SettingsStore store(QStringLiteral("veltrix"), tempPath());
    const User demo = sample::sampleUsers()[0].user;
    StorageExtensions::writeUser(store, SettingsKeys::kUser,
                                 demo.toBuilder()
                                     .username(test::longestName(QStringLiteral("dana.morgan"), kLongestUsername))
                                     .email(test::longestName(QStringLiteral("dana.morgan@"), kLongestUsername))
                                     .build());
    store.flush();
  }

  // A user's name and address as a directory may give them.
  static constexpr int kLongestUsername = 64;
};

// The division page on the narrowest desktop window cuts the long name in
// its configuration's title rather than past the card's edge.
TEST_F(LongestNamesTest, TheDivisionPageCutsALongNameOnTheNarrowestDesktopWindow) {
  const QString whole = test::longestName(QStringLiteral("Central Texas")) + QStringLiteral(" Configuration");
  window->resize(1000, 700);
  clickWhereShown(window->findChild<QWidget*>(QStringLiteral("rail:/division")));
  QLabel* title = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    title = content()->findChild<QLabel*>(QStringLiteral("configurationTitle"));
    return title && title->isVisible() && title->text().startsWith(QStringLiteral("Central Texas"));
  }));
  ASSERT_TRUE(test::settleLayouts());
  EXPECT_EQ(window->width(), 1000);
  EXPECT_TRUE(test::layoutFaults(content()).isEmpty()) << test::layoutFaults(content()).join('\n').toStdString();
  EXPECT_TRUE(title->text().endsWith(QStringLiteral("…"))) << title->text().toStdString();
  EXPECT_EQ(title->toolTip(), whole);
  EXPECT_EQ(title->accessibleName(), whole);
}

// A builder's lots, opened from its page: the header names the builder cut
// with "…" and keeps the window to its screen, and the × that goes back to
// the user's own lots stands out in either look.
TEST_F(LongestNamesTest, ABuildersLotsNameItInAHeaderThatKeepsTheWindow) {
  constexpr double kControlContrast = 3.0;
  const QString name = test::longestName(QStringLiteral("Acme Homes"));
  locator().get<NavigationService>().push(QStringLiteral("/accounts/detail"), QVariant::fromValue<qlonglong>(100));
  QAbstractButton* lots = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (lots = shownControl(content(), QStringLiteral("Total Lots"))); }));
  for (const bool light : {false, true}) {
    SCOPED_TRACE(light ? "light" : "dark");
    locator().get<LocalState>().toggleLightMode(light);
    for (const QSize& screen : kScreens) {
      SCOPED_TRACE(testing::Message() << screen.width() << "x" << screen.height());
      window->resize(screen);
      if (currentPath() != QStringLiteral("/lots")) {
        ASSERT_TRUE(waitUntil([&] { return (lots = shownControl(content(), QStringLiteral("Total Lots"))); }));
        clickWhereShown(lots);
      }
      QLabel* header = nullptr;
      ASSERT_TRUE(waitUntil([&] {
        header = content()->findChild<QLabel*>(QStringLiteral("lotQueryName"));
        return header && header->isVisible();
      }));
      expectWindowFits(screen, "with the builder's lots");
      EXPECT_TRUE(header->text().endsWith(QStringLiteral("…"))) << header->text().toStdString();
      EXPECT_EQ(header->toolTip(), name);
      auto* clear = content()->findChild<QAbstractButton*>(QStringLiteral("clearLotQuery"));
      ASSERT_NE(clear, nullptr);
      EXPECT_GE(glyphContrast(clear), kControlContrast);
    }
  }
  locator().get<LocalState>().toggleLightMode(false);
}

// The user menu keeps its width and shows the start of a long user name and
// address, each ending in "…", whole for screen readers.
TEST_F(LongestNamesTest, TheUserMenuCutsALongNameAndAddress) {
  clickWhereShown(shownControl(window, QStringLiteral("User menu")));
  QWidget* menu = nullptr;
  ASSERT_TRUE(
      waitUntil([&] { return (menu = window->findChild<QWidget*>(QStringLiteral("userMenu"))) && menu->isVisible(); }));
  ASSERT_TRUE(test::settleLayouts());
  EXPECT_TRUE(test::layoutFaults(menu).isEmpty()) << test::layoutFaults(menu).join(QLatin1Char('\n')).toStdString();
  for (const char* name : {"userName", "userEmail"}) {
    auto* line = menu->findChild<ElidingLabel*>(QString::fromUtf8(name));
    ASSERT_NE(line, nullptr) << name;
    EXPECT_TRUE(line->text().endsWith(QStringLiteral("…"))) << line->text().toStdString();
    EXPECT_EQ(line->accessibleName(), line->wholeText());
  }
  test::pressKey(Qt::Key_Escape);
}

// A read-only field shows the start of a value too long for it, as a name
// is read, not its end; editing it, typing goes on at its end.
TEST_F(LongestNamesTest, AReadOnlyFieldShowsTheStartOfALongValue) {
  const QString name = test::longestName(QStringLiteral("Acme Homes"));
  locator().get<NavigationService>().push(QStringLiteral("/accounts/detail"), QVariant::fromValue<qlonglong>(100));
  // The field, built anew as editing starts and ends, once it shows `text` editable or not.
  const auto shownField = [&](bool editable, const QString& text) -> QLineEdit* {
    EditableTextField* field = nullptr;
    const bool shown = waitUntil([&] {
      field = content()->findChild<EditableTextField*>(QStringLiteral("builderNameField"));
      return field && field->isVisible() && field->isFieldEnabled() == editable && field->text() == text;
    });
    return shown && test::settleLayouts() ? field->lineEdit() : nullptr;
  };
  // The character drawn at the field's left edge.
  const auto firstShown = [](QLineEdit* edit) {
    const QRect text = edit->contentsRect();
    return edit->cursorPositionAt(QPoint(text.left() + 4, text.center().y()));
  };
  QLineEdit* edit = shownField(false, name);
  ASSERT_NE(edit, nullptr);
  ASSERT_GT(edit->fontMetrics().horizontalAdvance(name), edit->width()) << "the name is longer than its field";
  EXPECT_EQ(firstShown(edit), 0);

  // Edited, typing goes on at the end; read only again, the start shows again.
  clickWhereShown(shownControl(content(), QStringLiteral("Edit builder information")));
  edit = shownField(true, name);
  ASSERT_NE(edit, nullptr);
  edit->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(test::waitForFocus(edit));
  test::pressKey(Qt::Key_End);
  test::typeText(QStringLiteral("s"));
  EXPECT_EQ(edit->text(), name + QStringLiteral("s"));
  clickWhereShown(shownControl(content(), QStringLiteral("Cancel Changes")));
  edit = shownField(false, name);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(firstShown(edit), 0);
}

// The notice of a report saved from the dashboard, left open, while the
// user edits a builder on a later page: a click on "Save Changes" reaches
// the button and sends the change, and so does Space on it.
class SavedNoticeTest : public LongNameTest {
 protected:
  void SetUp() override {
    LongNameTest::SetUp();
    chooser->files = {tempFile(QStringLiteral("Lot Detail Report.xlsx"))};
    locator().add<SaveFileChooser>(chooser);
  }
  void TearDown() override {
    locator().get<LocalState>().toggleLightMode(false);
    locator().remove<SaveFileChooser>();
    LongNameTest::TearDown();
  }

  // Saves a report from the dashboard, whose notice then shows.
  void saveAReport() {
    clickWhereShown(window->findChild<QWidget*>(QStringLiteral("rail:/dashboard")));
    ReportDownloads* reports = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (reports = content()->findChild<ReportDownloads*>()) && reports->isVisible(); }));
    clickWhereShown(reports->detailTile());
    ASSERT_TRUE(waitUntil([] { return !openToasts().isEmpty(); }));
  }

  std::shared_ptr<test::ScriptedSaveChooser> chooser = std::make_shared<test::ScriptedSaveChooser>();
};

TEST_F(SavedNoticeTest, ANoticeLeftOpenTakesNoClickOrKeyMeantForThePage) {
  saveAReport();

  locator().get<NavigationService>().push(QStringLiteral("/accounts/detail"), QVariant::fromValue<qlonglong>(100));
  QAbstractButton* edit = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (edit = shownControl(content(), QStringLiteral("Edit builder information"))); }));
  const auto updates = [this] { return service.requestsTo(QStringLiteral("/account/update")).size(); };
  const struct {
    const char* how;
    QString typed;
    std::function<void(QAbstractButton* save)> press;
  } cases[] = {
      {"by the pointer", QStringLiteral(" North"), [](QAbstractButton* save) { clickWhereShown(save); }},
      {"by keys", QStringLiteral(" South"),
       [](QAbstractButton* save) {
         ASSERT_NE(test::tabToNamed(QStringLiteral("Save Changes"), 40), nullptr) << test::describeFocus();
         EXPECT_EQ(QApplication::focusWidget(), save);
         test::pressKey(Qt::Key_Space);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    ASSERT_FALSE(openToasts().isEmpty()) << "the notice stays until it is closed";
    const qsizetype sent = updates();
    clickWhereShown(edit);
    QLineEdit* name = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      name = shownControl<QLineEdit>(content(), QStringLiteral("Builder Name"));
      return name && !name->isReadOnly();
    }));
    clickWhereShown(name);
    test::pressKey(Qt::Key_End);
    test::typeText(c.typed);
    QAbstractButton* save = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      save = shownControl(content(), QStringLiteral("Save Changes"));
      return save && save->isEnabled();
    }));
    c.press(save);
    ASSERT_TRUE(waitUntil([&] { return updates() == sent + 1; })) << "nothing was sent";
    EXPECT_TRUE(QString::fromUtf8(service.requestsTo(QStringLiteral("/account/update")).last().body).contains(c.typed));
    // The edit ends once the service has answered.
    ASSERT_TRUE(waitUntil([&] {
      auto* shown = shownControl<QLineEdit>(content(), QStringLiteral("Builder Name"));
      return shown && shown->isReadOnly() && shown->text().endsWith(c.typed);
    }));
    // Not a control of the page lies under the notice.
    for (Toast* toast : openToasts()) {
      const QRect notice(toast->mapTo(window, QPoint(0, 0)), toast->size());
      for (QAbstractButton* control : content()->findChildren<QAbstractButton*>()) {
        if (!control->isVisible()) continue;
        EXPECT_FALSE(notice.intersects(QRect(control->mapTo(window, QPoint(0, 0)), control->size())))
            << control->accessibleName().toStdString();
      }
    }
  }
}

// Closed by keys, the notice hands the keys back to the page it stood
// below, to the control Shift+Tab would reach, not to the frame's first.
TEST_F(SavedNoticeTest, ANoticeClosedByKeysGivesTheKeysBackToThePage) {
  saveAReport();
  locator().get<NavigationService>().push(QStringLiteral("/accounts/detail"), QVariant::fromValue<qlonglong>(100));
  ASSERT_TRUE(waitUntil([&] { return shownControl(content(), QStringLiteral("New Community")) != nullptr; }));
  ASSERT_NE(test::tabToNamed(QStringLiteral("Close"), 40), nullptr) << test::describeFocus();
  test::pressKey(Qt::Key_Space);
  ASSERT_TRUE(waitUntil([] { return openToasts().isEmpty(); }));
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(content()->isAncestorOf(focus) && focus->isVisible() && !insideFrameChrome(focus, window))
      << test::describeFocus();
}

// The notice's buttons, drawn as icons, stand out from its card in either
// look, and after a switch of look: WCAG's 3:1 for what is not text.
TEST_F(SavedNoticeTest, TheNoticesButtonsStandOutInEitherLook) {
  constexpr double kControlContrast = 3.0;
  saveAReport();
  Toast* toast = openToasts().first();
  for (const bool light : {true, false, true}) {
    SCOPED_TRACE(light ? "light" : "dark");
    locator().get<LocalState>().toggleLightMode(light);
    ASSERT_TRUE(test::settleLayouts());
    for (const QString& name : {QStringLiteral("Close"), QStringLiteral("Show in folder")}) {
      QAbstractButton* button = shownControl(toast, name);
      ASSERT_NE(button, nullptr) << name.toStdString();
      EXPECT_GE(glyphContrast(button), kControlContrast) << name.toStdString();
    }
  }
}

}  // namespace
}  // namespace veltrix
