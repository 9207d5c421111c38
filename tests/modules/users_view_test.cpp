// The users page's widgets and the add-user dialog over the stand-in
// service and a real database.

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "admin_fixture.h"
#include "core/async.h"
#include "modules/users/user_add_dialog.h"
#include "modules/users/users_controller.h"
#include "modules/users/users_view.h"
#include "support/accessibility_check.h"
#include "support/footer_check.h"
#include "support/page_window.h"
#include "support/user_input.h"
#include "widgets/dialog_flow.h"
#include "widgets/search_choose_field.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"
#include "widgets/veltrix_dialog.h"
#include "widgets/watched_list_card.h"

namespace veltrix {
namespace {

using test::FakeResponse;
using test::waitUntil;

// The names a user's configuration carries besides the first name.
struct ConfigNames {
  std::string last = "Kim";
  std::string email = "u@example.com";
  std::string division = "Central Texas";
  std::vector<std::string> markets;
};

QByteArray config(std::int64_t id, const std::string& first, const QList<int>& roles, const ConfigNames& names = {}) {
  nlohmann::ordered_json roleList = nlohmann::ordered_json::array();
  for (int role : roles) roleList.push_back(role);
  nlohmann::ordered_json markets = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < names.markets.size(); ++i) {
    markets.push_back({{"market_id", i + 1},
                       {"market_name", names.markets[i]},
                       {"created_at", "2024-01-01T00:00:00Z"},
                       {"created_by", 1},
                       {"updated_at", "2024-01-01T00:00:00Z"},
                       {"updated_by", 1},
                       {"user_market_id", (i + 1) * 100},
                       {"querying_user_removable", true}});
  }
  const nlohmann::ordered_json answer = {{"user",
                                          {{"user_id", id},
                                           {"user_type", 1},
                                           {"username", "u"},
                                           {"email", names.email},
                                           {"first_name", first},
                                           {"last_name", names.last},
                                           {"is_enabled", true}}},
                                         {"divisions",
                                          {{{"division_id", 1},
                                            {"division_name", names.division},
                                            {"default_identifier_method", 1},
                                            {"lot_grid_config", {{"columns", nlohmann::ordered_json::array()}}},
                                            {"default_lot_pad_length", 0},
                                            {"status_overdue_days", 14},
                                            {"enable_email_note_self", false},
                                            {"created_at", "2024-01-01T00:00:00Z"},
                                            {"created_by", 1},
                                            {"updated_at", "2024-01-01T00:00:00Z"},
                                            {"updated_by", 1},
                                            {"user_division_id", 5},
                                            {"querying_user_removable", false}}}},
                                         {"markets", markets},
                                         {"roles", roleList}};
  return QByteArray::fromStdString(answer.dump());
}

class UsersViewTest : public test::AdminPageTest {
 protected:
  void SetUp() override {
    AdminPageTest::SetUp();
    startClient();
    auth->roles.set({UserRole::globalAdmin});
    addUser(201, QStringLiteral("Grace"), QStringLiteral("Kim"));
    addUser(202, QStringLiteral("Hector"), QStringLiteral("Alvarez"));
    controller = std::make_shared<UsersController>();
    locator().add<UsersController>(controller);
    view = std::make_unique<UsersView>(controller);
    view->resize(1300, 800);
    view->show();
    ASSERT_TRUE(waitUntil([&] { return view->shownUsers().size() == 2; }));
  }
  void TearDown() override {
    for (QWidget* panel : openDialogPanels()) dismissDialog(panel);
    view.reset();
    controller.reset();
    AdminPageTest::TearDown();
  }
  void selectRow(const QString& name) {
    for (int i = 0; i < static_cast<int>(view->shownUsers().size()); ++i) {
      if (view->shownUsers()[i].fullName == name) Q_EMIT view->userList()->rowActivated(i);
    }
  }
  // Stores a user named as long as the directory sends (95 characters), and
  // the service answers their configuration: a 100-character division,
  // markets as long and a long e-mail address. The names, the full one first.
  QStringList addLongestNamedUser() {
    const QString first = test::nameOfLength(QStringLiteral("Grace"), 50);
    const QString last = test::nameOfLength(QStringLiteral("Kim"), 44);
    const QString email =
        test::nameOfLength(QStringLiteral("grace.kim.of"), 60).remove(u' ') + QStringLiteral("@grace-kim.example");
    const QString division = test::nameOfLength(QStringLiteral("Blanco Valley 👷"), 100);
    const QString market = test::nameOfLength(QStringLiteral("Nordheim فريق"), 100);
    addUser(203, first, last);
    service.on("GET", QStringLiteral("/user/config"),
               FakeResponse::json(config(203, first.toStdString(), {3},
                                         {.last = last.toStdString(),
                                          .email = email.toStdString(),
                                          .division = division.toStdString(),
                                          .markets = {market.toStdString(), "Austin"}})));
    return {first + u' ' + last, division, market, email};
  }
  // The page's row of the user of that name once it lists them; -1 when it never does.
  static int rowListing(const UsersView& page, const QString& fullName) {
    int row = -1;
    waitUntil([&] {
      for (int i = 0; i < static_cast<int>(page.shownUsers().size()); ++i) {
        if (page.shownUsers()[std::size_t(i)].fullName == fullName) row = i;
      }
      return row >= 0;
    });
    return row;
  }

  std::shared_ptr<UsersController> controller;
  std::unique_ptr<UsersView> view;
};

// Enter on a user in the list shows that user and leaves the keyboard in
// the list, whose chosen row is drawn apart from the others.
TEST_F(UsersViewTest, ChoosingAUserByKeyboardKeepsTheListFocusedAndMarksTheRow) {
  service.on("GET", QStringLiteral("/user/config"), FakeResponse::json(config(201, "Grace", {3})));
  view->activateWindow();
  ASSERT_TRUE(test::waitForActive(view.get()));
  QListView* list = view->userList()->list();
  const QImage before = list->viewport()->grab().toImage();
  list->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), list);
  test::pressKey(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return view->roleBox(UserRole::globalAdmin) != nullptr; }));
  ASSERT_TRUE(waitUntil([&] { return !controller->isLoading.get(); }));
  EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == list; }));
  ASSERT_TRUE(list->currentIndex().isValid());
  EXPECT_TRUE(list->selectionModel()->isSelected(list->currentIndex()));
  // The chosen row's background differs from the row's unchosen look.
  const QRect row = list->visualRect(list->currentIndex());
  const QImage after = list->viewport()->grab().toImage();
  const QPoint probe(row.right() - 2, row.top() + 2);
  EXPECT_NE(after.pixelColor(probe), before.pixelColor(probe));
}

TEST_F(UsersViewTest, SelectingShowsTheCardsAndGlobalAdminDominates) {
  service.on("GET", QStringLiteral("/user/config"), FakeResponse::json(config(201, "Grace", {3})));
  selectRow(QStringLiteral("Grace Kim"));
  ASSERT_TRUE(waitUntil([&] { return view->roleBox(UserRole::globalAdmin) != nullptr; }));
  EXPECT_TRUE(view->roleBox(UserRole::field)->isChecked());
  EXPECT_FALSE(view->roleBox(UserRole::office)->isChecked());
  EXPECT_FALSE(view->saveButton()->isEnabled());
  EXPECT_FALSE(view->cancelButton()->isVisibleTo(view.get()));
  // A division the administrator may not remove cannot be toggled.
  ASSERT_NE(view->divisionBox(1), nullptr);
  EXPECT_FALSE(view->divisionBox(1)->isEnabled());
  EXPECT_THAT(test::controlsWithoutAccessibleName(view.get()), ::testing::IsEmpty());

  QTest::mouseClick(view->roleBox(UserRole::globalAdmin), Qt::LeftButton);
  EXPECT_TRUE(view->roleBox(UserRole::office)->isChecked());
  EXPECT_FALSE(view->roleBox(UserRole::office)->isEnabled());
  EXPECT_TRUE(view->roleBox(UserRole::globalAdmin)->isEnabled());
  EXPECT_TRUE(view->saveButton()->isEnabled());
  EXPECT_TRUE(view->cancelButton()->isVisibleTo(view.get()));
  QTest::mouseClick(view->roleBox(UserRole::globalAdmin), Qt::LeftButton);
  EXPECT_FALSE(view->roleBox(UserRole::office)->isChecked());
  EXPECT_TRUE(view->roleBox(UserRole::office)->isEnabled());
  EXPECT_TRUE(view->roleBox(UserRole::field)->isChecked());
  EXPECT_FALSE(view->saveButton()->isEnabled());

  // Cancel restores the stored e-mail in the field.
  view->emailField()->lineEdit()->selectAll();
  QTest::keyClicks(view->emailField()->lineEdit(), QStringLiteral("changed@example.com"));
  EXPECT_TRUE(view->saveButton()->isEnabled());
  QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
  EXPECT_EQ(view->emailField()->lineEdit()->text(), QStringLiteral("u@example.com"));
  EXPECT_FALSE(view->saveButton()->isEnabled());
}

TEST_F(UsersViewTest, DivisionAdminSeesAGlobalAdminAsNotEditable) {
  auth->roles.set({UserRole::divisionAdmin});
  service.on("GET", QStringLiteral("/user/config"), FakeResponse::json(config(201, "Grace", {1})));
  run(controller->selectUser(view->shownUsers().front()));
  QStringList texts;
  for (auto* label : view->detailArea()->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("Grace Kim cannot be edited.")));
  EXPECT_EQ(view->roleBox(UserRole::field), nullptr);
}

TEST_F(UsersViewTest, AddUserSearchesTheDirectoryAndSelectsTheNewUser) {
  service.on("GET", QStringLiteral("/user/search/ad"),
             FakeResponse::json(R"({"results":[{"username":"mreed","first_name":"Maya","last_name":"Reed",
               "email":"mreed@example.com"}],"success":true,"message":""})"));
  service.on("POST", QStringLiteral("/user/new/ad"),
             FakeResponse::json(R"({"success":true,"user":{"user_id":301,"user_type":1,"username":"mreed",
               "email":"mreed@example.com","first_name":"Maya","last_name":"Reed","is_enabled":true}})"));
  service.on("GET", QStringLiteral("/user/config"), FakeResponse::json(config(301, "Maya", {3})));
  ASSERT_TRUE(test::showActive(view.get()));
  test::clickOn(view->addUserButton());
  ASSERT_TRUE(waitUntil([] { return !openDialogPanels().isEmpty(); }));
  auto* field = openDialogPanels().last()->findChild<SearchChooseField*>(QStringLiteral("directoryUserField"));
  ASSERT_NE(field, nullptr);
  BusyButton* save = confirmButtonOf(field);
  EXPECT_FALSE(save->isEnabled());
  ASSERT_TRUE(test::waitForFocus(field->lineEdit())) << test::describeFocus();
  // Nothing was searched yet, so no list claims that no user was found; nor
  // after one letter, too little to ask the directory.
  test::pressKey(Qt::Key_Down);
  ASSERT_TRUE(waitUntil([&] { return !field->searchAwaited(); }));
  EXPECT_FALSE(field->suggestionsShown()) << field->shownLines().join(QLatin1Char('|')).toStdString();
  test::typeText(QStringLiteral("m"));
  // The typing pause passes and the field decides not to search.
  ASSERT_TRUE(waitUntil([&] { return !field->searchAwaited(); }));
  EXPECT_FALSE(field->suggestionsShown()) << field->shownLines().join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(service.requestsTo(QStringLiteral("/user/search/ad")).isEmpty());
  test::typeText(QStringLiteral("r"));
  ASSERT_TRUE(waitUntil([&] {
    return field->suggestionsShown() && !field->shownLines().isEmpty() &&
           field->shownLines().first().startsWith(QStringLiteral("mreed"));
  }));
  EXPECT_EQ(service.requestsTo(QStringLiteral("/user/search/ad")).last().queryValue(QStringLiteral("query")),
            QStringLiteral("mr"));
  test::pressKey(Qt::Key_Down);
  test::pressKey(Qt::Key_Return);
  EXPECT_TRUE(save->isEnabled());
  EXPECT_FALSE(field->lineEdit()->isEnabled());
  test::clickOn(save);
  ASSERT_TRUE(waitUntil([] { return openDialogPanels().isEmpty(); }));
  ASSERT_TRUE(waitUntil([&] { return controller->selectedConfig.get().has_value(); }));
  EXPECT_EQ(controller->selectedConfig.get()->user().userId(), 301);
  EXPECT_EQ(service.requestsTo(QStringLiteral("/user/new/ad")).first().queryValue(QStringLiteral("username")),
            QStringLiteral("mreed"));
  ASSERT_TRUE(waitUntil([&] { return view->shownUsers().size() == 3; }));
  EXPECT_FALSE(locator().contains<UserAddDialogController>());
}

TEST_F(UsersViewTest, RefusedCreationShowsTheMessage) {
  const auto dialog = controller->addUserDialog();
  dialog->onSelectedUserChanged(UserAdSearchResultBuilder()
                                    .username(QStringLiteral("x"))
                                    .firstName(QStringLiteral("X"))
                                    .lastName(QStringLiteral("Y"))
                                    .email(QStringLiteral("x@example.com"))
                                    .build());
  service.on("POST", QStringLiteral("/user/new/ad"), FakeResponse::json(R"({"success":false,"message":""})"));
  EXPECT_FALSE(run(dialog->saveUser()));
  EXPECT_EQ(dialog->state.errorText.get(), kAddUserFailed);
  service.on("POST", QStringLiteral("/user/new/ad"), FakeResponse::json("{}", 500));
  EXPECT_FALSE(run(dialog->saveUser()));
  EXPECT_EQ(dialog->state.errorText.get(), kAddUserFailed);
  EXPECT_TRUE(dialog->state.enable.get());
}

// Any pending change is the users page's edit: the footer follows it and
// the window size.
TEST_F(UsersViewTest, TheFooterSpreadsItsButtonsOnAPhoneAndShowsThereOnlyWhileEditing) {
  service.on("GET", QStringLiteral("/user/config"), FakeResponse::json(config(201, "Grace", {3})));
  run(controller->selectUser(view->shownUsers().front()));
  ASSERT_NE(view->emailField(), nullptr);
  const auto setEditing = [&](bool on) {
    if (on) {
      controller->onEmailChanged(QStringLiteral("changed@example.com"));
    } else {
      controller->endEditing();
    }
  };
  test::expectFooterFollowsWindowSize(view.get(), {view->footer(), view->cancelButton(), view->saveButton()},
                                      setEditing);
}

// A user named as long as the directory sends (95 characters, in the card's
// title), with a 100-character division, markets as long and a long e-mail
// address, chosen by a click, at 1440x900 and 900x700 in both looks: every
// control lies inside the window or a scroll area that scrolls it into view,
// every name reads whole or cut with "…" (whole in its tooltip and accessible
// name), and no card is squeezed below what its controls need.
TEST_F(UsersViewTest, WithTheLongestNamesEveryControlIsWithinReachAndEveryNameReadsWhole) {
  const QStringList names = addLongestNamedUser();
  const QString division = names[1];
  view->hide();
  auto* page = new UsersView(controller);
  test::PageWindow shown(page, {1440, 900});
  const int row = rowListing(*page, names.front());
  ASSERT_GE(row, 0);
  ASSERT_TRUE(test::settleLayouts());
  QListView* list = page->userList()->list();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
  ASSERT_TRUE(waitUntil([&] { return page->divisionBox(1) != nullptr && !controller->isLoading.get(); }));
  test::expectTheLongestNamesReadWhole(shown, QStringLiteral("users"), names, {.alsoCheck = [&] {
                                         EXPECT_EQ(page->divisionBox(1)->accessibleName(), division);
                                       }});
}

// With the longest-named user chosen by a click or by the keys and a change
// pending, Tab from the page's first control goes through the page as it is
// drawn (the list, the user's card, the divisions and markets beside or
// under it) and ends on the footer's Cancel and Save: the user's cards are
// made after the footer, and Tab would reach them after it.
class UsersTabOrderTest : public UsersViewTest, public ::testing::WithParamInterface<test::RowChoice> {};

TEST_P(UsersTabOrderTest, TabFollowsTheDrawnOrderWithAUserChosen) {
  const QString fullName = addLongestNamedUser().front();
  view->hide();
  auto* page = new UsersView(controller);
  test::PageWindow shown(page, GetParam().size);
  ASSERT_NO_FATAL_FAILURE(test::showAndChooseRow(
      shown.window(), page->userList()->list(), [&] { return rowListing(*page, fullName); }, GetParam().by));
  QCheckBox* office = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (office = page->roleBox(UserRole::office)) && office->isVisible(); }));
  test::clickOn(office);
  ASSERT_TRUE(waitUntil([&] { return page->saveButton()->isEnabled(); }));
  ASSERT_TRUE(test::settleLayouts());
  test::expectTabFollowsDrawnOrder(page, page->addUserButton());
}

INSTANTIATE_TEST_SUITE_P(Choices, UsersTabOrderTest, ::testing::ValuesIn(test::kRowChoices), test::rowChoiceName);

}  // namespace
}  // namespace veltrix
