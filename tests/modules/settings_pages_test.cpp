// The settings page over a real database file and the stand-in service: its
// rail for internal and external users, the user's column configuration
// (hide, reorder, reset, the divisions' merge) kept across a restart, and
// account deletion with its failure texts, and the look switch on a full
// disk.

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "controllers/session_storage.h"
#include "core/disk_full.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "core/user_notices.h"
#include "helpers/storage_extensions.h"
#include "modules/common/column_config_editor.h"
#include "modules/settings/delete_account_dialog_controller.h"
#include "modules/settings/settings_controller.h"
#include "modules/settings/settings_view.h"
#include "platform/token_store.h"
#include "support/accessibility_check.h"
#include "support/app_db_fixture.h"
#include "support/layout_check.h"
#include "support/look_probes.h"
#include "support/model_check.h"
#include "support/shell_test_support.h"
#include "support/small_file_system.h"
#include "support/user_input.h"
#include "widgets/colors.h"
#include "widgets/dialog_flow.h"
#include "widgets/icons.h"
#include "widgets/screen.h"
#include "widgets/small_controls.h"
#include "widgets/style_sheet.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix {
namespace {

using test::FakeResponse;
using test::runTask;
using test::waitUntil;

class SettingsPagesTest : public test::SessionTest {
 protected:
  void signedInAs(UserType type) {
    runTask(tokens->write(QStringLiteral("tok")));
    StorageExtensions::writeUser(*store, SettingsKeys::kUser, test::sampleUser(5, type));
    startClient();
    db = std::make_shared<db::AppDb>([p = tempFile(QStringLiteral("veltrix.db"))] { return p; });
    locator().add<db::AppDb>(db);
  }
  QStringList railTitles(SettingsView& view) {
    QStringList titles;
    for (int i = 0; i < view.rail()->count(); ++i) titles << view.rail()->item(i)->text();
    return titles;
  }
  std::optional<QStringList> storedKeys() {
    const auto stored = StorageExtensions::readLotGridConfig(*store);
    if (!stored) return std::nullopt;
    QStringList keys;
    for (const auto& c : stored->columns()) keys << c.key();
    return keys;
  }
  std::shared_ptr<SettingsController> settings() {
    settingsController = std::make_shared<SettingsController>(SettingsServices{*db, *store, *auth, *state});
    return settingsController;
  }
  // The user's columns as the settings page edits them.
  LotGridConfigNotifier* userColumns() { return settings()->editUserColumnConfig(nullptr); }
  std::shared_ptr<db::AppDb> db;
  std::shared_ptr<SettingsController> settingsController;
};

TEST_F(SettingsPagesTest, RailEntriesFollowTheUserType) {
  signedInAs(UserType::internal);
  SettingsView internal(settings());
  EXPECT_EQ(railTitles(internal), (QStringList{"Lot Grid Columns", "Sign out"}));
  EXPECT_EQ(internal.pages()->currentWidget()->findChild<LotGridColumnConfigView*>() != nullptr, true);
  EXPECT_EQ(internal.findChild<QWidget*>(QStringLiteral("menuDeleteAccount")), nullptr);
  internal.showRoute(QStringLiteral("/"));
  EXPECT_EQ(internal.pages()->currentWidget()->objectName(), QStringLiteral("settingsMenu"));
}

// The rail's chosen entry reads clearly on its selection colour in both looks.
TEST_F(SettingsPagesTest, TheChosenRailEntryIsReadableInBothLooks) {
  signedInAs(UserType::internal);
  for (const ThemeMode mode : {ThemeMode::dark, ThemeMode::light}) {
    test::applyLook(mode);
    SettingsView view(settings());
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(test::settleLayouts());
    auto* rail = view.findChild<QListWidget*>(QStringLiteral("settingsRail"));
    ASSERT_TRUE(rail->item(0)->isSelected());
    EXPECT_GE(test::strongestContrast(rail->viewport(), rail->visualItemRect(rail->item(0))), 4.5)
        << (mode == ThemeMode::dark ? "dark" : "light");
  }
  test::applyLook(ThemeMode::dark);
}

// The menu's entries that open a page show an arrow after their words, but
// a screen reader reads the words alone.
TEST_F(SettingsPagesTest, MenuEntriesAreReadByTheirWordsWithoutTheArrow) {
  signedInAs(UserType::external);
  SettingsView view(settings());
  view.showRoute(SettingsController::kMenuRoute);
  const std::pair<const char*, const char*> entries[] = {{"menuLotGridColumns", "Lot Grid Columns"},
                                                         {"menuDeleteAccount", "Delete Account"}};
  for (const auto& [object, words] : entries) {
    auto* button = view.findChild<QPushButton*>(QString::fromUtf8(object));
    ASSERT_NE(button, nullptr) << object;
    EXPECT_TRUE(button->text().startsWith(QString::fromUtf8(words))) << object;
    EXPECT_NE(button->text(), QString::fromUtf8(words)) << object << ": the arrow is drawn";
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(face, nullptr) << object;
    EXPECT_EQ(face->text(QAccessible::Name), QString::fromUtf8(words)) << object;
  }
}

TEST_F(SettingsPagesTest, ExternalUsersCanDeleteTheirAccount) {
  signedInAs(UserType::external);
  SettingsView view(settings());
  EXPECT_EQ(railTitles(view), (QStringList{"Lot Grid Columns", "Sign out", "Delete Account"}));
  EXPECT_NE(view.findChild<QWidget*>(QStringLiteral("menuDeleteAccount")), nullptr);
  // Each entry shows its own icon: table columns, the exit door and a ban sign.
  auto* rail = view.findChild<QListWidget*>(QStringLiteral("settingsRail"));
  const char32_t icons[] = {glyphs::tableColumns, glyphs::signOut, glyphs::ban};
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(rail->item(row)->icon().pixmap(18).toImage(),
              glyphPixmap(icons[row], GlobalTheme::theme().cardIconColor, 18).toImage())
        << rail->item(row)->text().toStdString();
  }

  DeleteAccountDialogController controller;
  // Refused: the user's name and the service's reason; the session stays.
  service.on("POST", QStringLiteral("/register/delete"),
             FakeResponse::json(R"({"success":false,"message":"Account has open lots"})"));
  EXPECT_FALSE(runTask(controller.deleteAccount()));
  EXPECT_EQ(controller.state.errorText.get(), QStringLiteral("Ann Lee: Account has open lots"));
  EXPECT_FALSE(controller.state.saving.get());
  EXPECT_TRUE(auth->hasToken());
  // An error answer without an outcome: the fixed text, no name.
  service.on("POST", QStringLiteral("/register/delete"), FakeResponse::json(R"({"detail":"boom"})", 500));
  EXPECT_FALSE(runTask(controller.deleteAccount()));
  EXPECT_EQ(controller.state.errorText.get(), QString::fromUtf8(DeleteAccountDialogController::kDefaultErrorMessage));
  // Accepted: the session is forgotten and the client goes to sign-in.
  service.on("POST", QStringLiteral("/register/delete"), FakeResponse::json(R"({"success":true})"));
  EXPECT_TRUE(runTask(controller.deleteAccount()));
  EXPECT_FALSE(auth->hasToken());
  EXPECT_TRUE(waitUntil([&] { return currentPath() == QStringLiteral("/login"); }));
}

// Deleting the account from the keyboard alone, from the rail's entry
// (Down, Enter): the question opens on "Yes, Delete.", Tab goes round its
// two buttons, Escape keeps the account and gives the rail the focus back;
// a refusal stays in the question with its reason, and Enter sends the
// deletion again, which signs out.
TEST_F(SettingsPagesTest, DeletingTheAccountWorksFromTheKeyboardAlone) {
  signedInAs(UserType::external);
  SettingsView view(settings());
  view.resize(1000, 700);
  setRootWindow(&view);
  ASSERT_TRUE(test::showActive(&view));
  const QString deletion = QStringLiteral("/register/delete");
  QListWidget* rail = view.rail();
  rail->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(test::waitForFocus(rail));
  while (rail->currentRow() < rail->count() - 1) test::pressKey(Qt::Key_Down);
  ASSERT_EQ(rail->currentItem()->text(), QStringLiteral("Delete Account"));
  const auto openQuestion = []() -> QWidget* {
    test::pressKey(Qt::Key_Return);
    if (!waitUntil([] { return !openDialogPanels().isEmpty(); })) return nullptr;
    QWidget* panel = openDialogPanels().last();
    return test::waitForFocusInside(panel) ? panel : nullptr;
  };
  QWidget* panel = openQuestion();
  ASSERT_NE(panel, nullptr) << test::describeFocus();
  QWidget* confirm = confirmButtonOf(panel);
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->accessibleName(), QStringLiteral("Yes, Delete."));
  EXPECT_TRUE(test::waitForFocus(confirm)) << "Enter answers the question; " << test::describeFocus();
  EXPECT_THAT(test::controlsWithoutAccessibleName(panel), ::testing::IsEmpty());
  for (QWidget* expected : {cancelButtonOf(panel), confirm}) {
    test::pressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), expected) << test::describeFocus();
  }
  test::pressKey(Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([] { return openDialogPanels().isEmpty(); }));
  EXPECT_TRUE(test::waitForFocus(rail)) << test::describeFocus();
  EXPECT_TRUE(service.requestsTo(deletion).isEmpty());
  EXPECT_TRUE(auth->hasToken());

  service.on("POST", deletion, FakeResponse::json(R"({"success":false,"message":"Account has open lots"})"));
  panel = openQuestion();
  ASSERT_NE(panel, nullptr) << test::describeFocus();
  ASSERT_TRUE(test::waitForFocus(confirmButtonOf(panel))) << test::describeFocus();
  test::pressKey(Qt::Key_Return);
  auto* reason = panel->findChild<QLabel*>(QStringLiteral("dialogErrorLine"));
  ASSERT_NE(reason, nullptr);
  ASSERT_TRUE(waitUntil([&] { return reason->isVisible(); })) << test::describeFocus();
  EXPECT_EQ(reason->text(), QStringLiteral("Ann Lee: Account has open lots"));
  EXPECT_EQ(openDialogPanels().size(), 1);
  EXPECT_TRUE(auth->hasToken());

  service.on("POST", deletion, FakeResponse::json(R"({"success":true})"));
  ASSERT_TRUE(waitUntil([&] { return confirmButtonOf(panel)->isEnabled(); }));
  EXPECT_TRUE(test::waitForFocus(confirmButtonOf(panel))) << test::describeFocus();
  test::pressKey(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([] { return openDialogPanels().isEmpty(); })) << test::describeFocus();
  EXPECT_EQ(service.requestsTo(deletion).size(), 2);
  EXPECT_FALSE(auth->hasToken());
  EXPECT_TRUE(waitUntil([&] { return currentPath() == QStringLiteral("/login"); }));
  setRootWindow(nullptr);
}

// The question's "Yes, Delete." is a text button with a red label, in both
// looks: opened with a click on the rail's entry, the button has neither a
// fill nor a frame of its own (its edges show the action bar behind it), its
// words are drawn red, and a ring shows round it once the keyboard is on it.
TEST_F(SettingsPagesTest, TheDeletionIsConfirmedByARedTextButton) {
  signedInAs(UserType::external);
  for (const ThemeMode mode : {ThemeMode::dark, ThemeMode::light}) {
    SCOPED_TRACE(mode == ThemeMode::dark ? "dark" : "light");
    test::applyLook(mode);
    SettingsView view(settings());
    view.resize(1000, 700);
    setRootWindow(&view);
    ASSERT_TRUE(test::showActive(&view));
    QListWidget* rail = view.rail();
    test::clickOnItem(rail, rail->model()->index(rail->count() - 1, 0));
    ASSERT_TRUE(waitUntil([] { return !openDialogPanels().isEmpty(); }));
    QWidget* panel = openDialogPanels().last();
    BusyButton* confirm = confirmButtonOf(panel);
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(test::waitForFocus(confirm)) << test::describeFocus();
    EXPECT_EQ(confirm->label(), QStringLiteral("Yes, Delete."));
    // The button as drawn in the dialog, and the bar's own colour beside the buttons.
    const auto drawn = [&] {
      EXPECT_TRUE(test::settleLayouts());
      return panel->grab().toImage();
    };
    const QRect button(confirm->mapTo(panel, QPoint(0, 0)), confirm->size());
    const QPoint barPoint(cancelButtonOf(panel)->mapTo(panel, QPoint(0, 0)).x() - 6, button.center().y());
    const auto near = [](const QColor& a, const QColor& b, int within) {
      return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < within;
    };
    const QList<QPoint> edges{button.topLeft() + QPoint(1, 1), QPoint(button.left() + 2, button.center().y()),
                              QPoint(button.right() - 2, button.center().y()), button.bottomRight() - QPoint(1, 1)};
    const auto edgesShowTheBar = [&](const QImage& shot) {
      const QColor bar = shot.pixelColor(barPoint);
      for (const QPoint& edge : edges) {
        if (!near(shot.pixelColor(edge), bar, 12)) return false;
      }
      return true;
    };
    test::pressKey(Qt::Key_Tab);
    ASSERT_TRUE(test::waitForFocus(cancelButtonOf(panel))) << test::describeFocus();
    const QImage idle = drawn();
    EXPECT_TRUE(edgesShowTheBar(idle)) << "fill or frame: " << idle.pixelColor(edges[1]).name().toStdString() << " on "
                                       << idle.pixelColor(barPoint).name().toStdString();
    bool red = false;
    for (int y = button.top(); y <= button.bottom() && !red; ++y) {
      for (int x = button.left(); x <= button.right() && !red; ++x) {
        red = near(idle.pixelColor(x, y), GlobalTheme::theme().dangerTextColor, 60);
      }
    }
    EXPECT_TRUE(red) << "the label is drawn red";
    test::pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(test::waitForFocus(confirm)) << test::describeFocus();
    EXPECT_FALSE(edgesShowTheBar(drawn())) << "a ring shows round the focused button";
    test::pressKey(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([] { return openDialogPanels().isEmpty(); }));
    setRootWindow(nullptr);
  }
  test::applyLook(ThemeMode::dark);
}

// The look switch pressed from the keyboard while the disk holding the
// settings is full: the switch flips back to the look that was kept, the
// user is told why, and the file still holds the old look; with room again
// the same key stores the new one.
TEST_F(SettingsPagesTest, TheLookSwitchOnAFullDiskFlipsBackAndSaysWhy) {
  test::SmallFileSystem disk(256 * 1024);
  if (!disk.isMounted()) GTEST_SKIP() << "no right to mount a small file system here";
  signedInAs(UserType::internal);
  SettingsStore lookStore(QStringLiteral("veltrix"), disk.path());
  lookStore.writeInt(SettingsKeys::kThemeMode, 2);
  ASSERT_TRUE(lookStore.flush());
  LocalState look(AppInfo{QStringLiteral("Veltrix"), QStringLiteral("1.0")}, nullptr, lookStore);
  const auto storedMode = [&] {
    QFile file(lookStore.filePath());
    if (!file.open(QIODevice::ReadOnly)) return -1;
    return nlohmann::json::parse(file.readAll().toStdString()).value("themeMode", -1);
  };
  QStringList told;
  const auto telling =
      QObject::connect(&UserNotices::instance(), &UserNotices::told, [&told](const QString& text) { told << text; });
  {
    auto controller = std::make_shared<SettingsController>(SettingsServices{*db, lookStore, *auth, look});
    SettingsView view(controller);
    view.showRoute(SettingsController::kMenuRoute);
    view.resize(900, 600);
    ASSERT_TRUE(test::showActive(&view));
    auto* lightSwitch = view.findChild<QCheckBox*>(QStringLiteral("lightModeSwitch"));
    ASSERT_NE(lightSwitch, nullptr);
    lightSwitch->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitForFocus(lightSwitch));

    disk.fill();
    test::pressKey(Qt::Key_Space);
    EXPECT_FALSE(lightSwitch->isChecked());
    EXPECT_FALSE(look.isLightMode.get());
    EXPECT_EQ(told, QStringList{QString::fromUtf8(kDiskFullMessage)});
    EXPECT_EQ(storedMode(), 2);

    disk.free();
    test::pressKey(Qt::Key_Space);
    EXPECT_TRUE(lightSwitch->isChecked());
    EXPECT_TRUE(look.isLightMode.get());
    EXPECT_EQ(storedMode(), 1);
    EXPECT_EQ(told.size(), 1);
  }
  QObject::disconnect(telling);
  test::applyLook(ThemeMode::dark);
}

TEST_F(SettingsPagesTest, ColumnChangesAreStoredAndSurviveARestart) {
  signedInAs(UserType::internal);
  {
    LotGridColumnConfigView page(userColumns());
    auto& notifier = page.notifier();
    ASSERT_TRUE(waitUntil([&] { return notifier.config().has_value(); }));
    auto* table = page.editor()->table();
    EXPECT_EQ(table->model()->rowCount(), 16);
    EXPECT_EQ(table->model()->columnCount(), 2);  // no "Available" for the user's own columns
    // Hide framing by its "Visible" box.
    table->model()->setData(table->model()->index(1, 1), Qt::Unchecked, Qt::CheckStateRole);
    ASSERT_TRUE(storedKeys());
    EXPECT_FALSE(StorageExtensions::readLotGridConfig(*store)->columns()[1].isVisible().value_or(true));
    // Drag the last row to the top.
    notifier.reorder(15, 0);
    EXPECT_EQ(storedKeys()->front(), QStringLiteral("lot_complete"));
  }
  // A second store reads the file as the next run would.
  store->flush();
  SettingsStore nextRun(QStringLiteral("veltrix"), tempPath());
  const auto merged = runTask(getMergedUserLotGridConfig(*db, nextRun));
  EXPECT_EQ(merged.columns()[0].key(), QStringLiteral("lot_complete"));
  EXPECT_EQ(merged.columns()[2].key(), QStringLiteral("framing"));
  EXPECT_FALSE(merged.columns()[2].isVisible().value_or(true));

  // Restore Default: the divisions' merge, and nothing stored.
  LotGridColumnConfigView page(userColumns());
  ASSERT_TRUE(waitUntil([&] { return page.notifier().config().has_value(); }));
  page.notifier().reset();
  ASSERT_TRUE(waitUntil([&] { return !storedKeys(); }));
  EXPECT_EQ(page.notifier().config()->columns()[0].key(), QStringLiteral("foundation"));
}

// The column list from the keyboard alone: Tab enters the table and leaves
// it again, the arrows reach a "Visible" box, and Space toggles it, again
// and again, on the same row (a change rebuilds the rows).
TEST_F(SettingsPagesTest, TheColumnListWorksFromTheKeyboardAlone) {
  signedInAs(UserType::internal);
  LotGridColumnConfigView page(userColumns());
  ASSERT_TRUE(waitUntil([&] { return page.notifier().config().has_value(); }));
  page.resize(900, 700);
  ASSERT_TRUE(test::showActive(&page));
  auto* restore = page.findChild<QWidget*>(QStringLiteral("restoreDefaultColumns"));
  QTableView* table = page.editor()->table();
  restore->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(test::waitForFocus(restore));
  test::pressKey(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), table) << test::describeFocus();
  test::pressKey(Qt::Key_Down);
  test::pressKey(Qt::Key_Right);
  ASSERT_EQ(table->currentIndex(), table->model()->index(1, 1));
  const auto framingVisible = [&] { return page.notifier().config()->columns()[1].isVisible().value_or(true); };
  ASSERT_EQ(page.notifier().config()->columns()[1].key(), QStringLiteral("framing"));
  for (const bool visible : {false, true, false}) {
    test::pressKey(Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return framingVisible() == visible; })) << "after Space, visible " << visible;
    EXPECT_EQ(table->currentIndex(), table->model()->index(1, 1));
  }
  test::pressKey(Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), table) << "Tab leaves the table";
}

// The table's rows sit on the card colour a step lighter; a hidden column's
// row is boxed in the plain card colour; the header takes the page header's.
TEST_F(SettingsPagesTest, ColumnTableDrawsItsRowsInTheLooksColours) {
  signedInAs(UserType::internal);
  test::applyLook(ThemeMode::dark);
  LotGridColumnConfigView page(userColumns());
  page.resize(800, 900);
  page.show();
  ASSERT_TRUE(waitUntil([&] { return page.notifier().config().has_value(); }));
  page.notifier().setVisible(page.notifier().config()->columns()[1].key(), false);
  auto* table = page.editor()->table();
  // A row's colour near its title cell's right edge, and at its left end (outside its inner box).
  const auto pixelAt = [&](int row, bool atRowEnd = false) {
    const QImage shot = table->viewport()->grab().toImage();
    const QRect cell = table->visualRect(table->model()->index(row, 0));
    return shot.pixelColor(atRowEnd ? cell.left() + 4 : cell.right() - 4, cell.center().y()).rgb();
  };
  const auto headerPixel = [&] {
    const QImage shot = table->horizontalHeader()->grab().toImage();
    return shot.pixelColor(8, shot.height() / 2).rgb();
  };
  for (const ThemeMode mode : {ThemeMode::dark, ThemeMode::light}) {
    test::applyLook(mode);
    const auto colors = sheetColors();
    const char* look = mode == ThemeMode::light ? "light" : "dark";
    EXPECT_EQ(colors.value(QStringLiteral("columnConfigRow")), lighten(GlobalTheme::theme().cardColor, 3)) << look;
    EXPECT_EQ(pixelAt(0), colors.value(QStringLiteral("columnConfigRow")).rgb()) << look;
    EXPECT_EQ(pixelAt(1), GlobalTheme::theme().cardColor.rgb()) << look;
    EXPECT_EQ(pixelAt(1, true), colors.value(QStringLiteral("columnConfigRow")).rgb()) << look;
    EXPECT_EQ(headerPixel(), getHeaderColor().rgb()) << look;
  }
  test::applyLook(ThemeMode::dark);
}

TEST_F(SettingsPagesTest, DivisionsThatDisableAColumnRemoveItFromTheUsersList) {
  signedInAs(UserType::internal);
  const auto disabled =
      configOf({LotGridColumnConfigBuilder().key(QStringLiteral("hvac")).isEnabled(false).isVisible(false).build()});
  db::DivisionCompanion division;
  division.divisionId = 1;
  division.divisionName = QStringLiteral("North");
  division.defaultIdentifierMethod = IdentifierMethod::lotBlock;
  division.lotGridConfig = disabled;
  division.statusOverdueDays = 14;
  division.isUserAssigned = true;
  division.createdAt = db::testing::utcAt(0);
  division.updatedAt = db::testing::utcAt(0);
  runTask(db->division().insert(division));
  LotGridColumnConfigView page(userColumns());
  ASSERT_TRUE(waitUntil([&] { return page.notifier().config().has_value(); }));
  EXPECT_EQ(page.notifier().config()->columns().size(), 15u);
  // A division's own list shows all sixteen with "Available".
  LotGridConfigNotifier divisionColumns(1, *db, *store);
  ASSERT_TRUE(waitUntil([&] { return divisionColumns.config().has_value(); }));
  EXPECT_EQ(divisionColumns.config()->columns().size(), 16u);
  ColumnConfigModel model(divisionColumns);
  test::checkModel(&model);
  EXPECT_EQ(model.columnCount(), 3);
  EXPECT_EQ(model.index(5, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
  EXPECT_FALSE(model.flags(model.index(5, 2)) & Qt::ItemIsUserCheckable);
}

}  // namespace
}  // namespace veltrix
