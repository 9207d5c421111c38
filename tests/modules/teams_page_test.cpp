// The teams page over the stand-in service and a real database: the team
// list, renaming in place, and the four team dialogs.

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "admin_fixture.h"
#include "core/async.h"
#include "modules/teams/team_dialogs.h"
#include "modules/teams/teams_controller.h"
#include "modules/teams/teams_view.h"
#include "support/footer_check.h"
#include "support/layout_check.h"
#include "support/page_window.h"
#include "support/user_input.h"
#include "widgets/dialog_flow.h"
#include "widgets/editable_text_field.h"
#include "widgets/search_choose_field.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"
#include "widgets/veltrix_dialog.h"
#include "widgets/watched_list_card.h"

namespace veltrix {
namespace {

using test::FakeResponse;
using test::waitUntil;

// Fills the row by position: division id and name, then market id and name. The names go through
// fromUtf8, so a literal with non-ASCII letters arrives intact.
db::DivisionMarketSearch pair(std::int64_t division, const char* divisionName, std::int64_t market,
                              const char* marketName) {
  return {division, QString::fromUtf8(divisionName), market, QString::fromUtf8(marketName)};
}

// Calls the filter directly on three rows, with no page and no database. Two rows share division
// 1, so a match has to be told apart by market, not by division.
TEST(DivisionMarketFilter, AnyWordMatchesAndBlanksNeverWiden) {
  const std::vector<db::DivisionMarketSearch> rows = {pair(1, "Central Texas", 1, "Austin"),
                                                      pair(1, "Central Texas", 2, "Dallas"),
                                                      pair(2, "North (Plains)", 3, "Amarillo")};
  // Reduces the kept rows to their market ids in the order returned, so the expectations below
  // also pin that filtering leaves the order alone.
  auto markets = [&](const QString& text) {
    std::vector<std::int64_t> ids;
    for (const auto& row : filterDivisionMarkets(rows, text)) ids.push_back(row.marketId);
    return ids;
  };
  // No text and text of nothing but spaces both mean "no filter": all three rows come back.
  EXPECT_EQ(markets(QString()), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(markets(QStringLiteral("   ")), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(markets(QStringLiteral("dallas")), (std::vector<std::int64_t>{2}));
  // The spaces around the word must not count as empty words. An empty word is contained in any
  // name, so it would let all three rows through instead of Dallas alone.
  EXPECT_EQ(markets(QStringLiteral(" dallas ")), (std::vector<std::int64_t>{2}));
  // Words are alternatives: no row holds both, yet "austin" keeps market 1 and "amarillo" keeps
  // market 3.
  EXPECT_EQ(markets(QStringLiteral("austin amarillo")), (std::vector<std::int64_t>{1, 3}));
  // Text is matched literally. The parentheses have to be found in "North (Plains)", and ".*"
  // below finds nothing, where a regular expression would match all three rows.
  EXPECT_EQ(markets(QStringLiteral("(plains)")), (std::vector<std::int64_t>{3}));
  EXPECT_EQ(markets(QStringLiteral(".*")), (std::vector<std::int64_t>{}));
}

// Gives each test a seeded database, the scripted service and a shown page whose list has loaded.
// Tests drive the page through its widgets, or skip them and call the controller; both ways act on
// the same TeamsController, so the page follows either.
class TeamsPageTest : public test::AdminPageTest {
 protected:
  void SetUp() override {
    // The base goes first: the database, service and locator used below are its own.
    AdminPageTest::SetUp();
    startClient();
    addDivision(1, QStringLiteral("Central Texas"));
    addMarket(1, QStringLiteral("Austin"));
    addMarket(2, QStringLiteral("Dallas"));
    // Houston is stored with false and gets no division-market row. Its team, "Hidden", must
    // therefore stay out of the list, which leaves three of the four teams.
    addMarket(3, QStringLiteral("Houston"), false);
    // The arguments are the row's id, the division and the market, so division 1 covers Austin and
    // Dallas.
    addDivisionMarket(1, 1, 1);
    addDivisionMarket(2, 1, 2);
    // Stored on purpose in an order other than the shown one: ids 1, 2, 3 are listed as 3, 2, 1,
    // so a list that merely kept insertion order would fail the sorting test.
    addTeam(1, 1, 2, QStringLiteral("Dallas Field"));
    addTeam(2, 1, 1, QStringLiteral("Framing"));
    addTeam(3, 1, 1, QStringLiteral("Austin Crew"));
    addTeam(4, 1, 3, QStringLiteral("Hidden"));
    addUser(201, QStringLiteral("Grace"), QStringLiteral("Kim"));
    addUser(202, QStringLiteral("Bob"), QStringLiteral("Young"));
    // Grace belongs to two teams, Austin Crew (3) and Dallas Field (1). The removal test relies on
    // the second membership; Framing (2) has no members and serves as the empty case.
    addTeamUser(1, 3, 201);
    addTeamUser(2, 1, 201);
    controller = std::make_shared<TeamsController>();
    // The locator and the fixture share one controller, and it is registered before the view that
    // works with it is built.
    locator().add<TeamsController>(controller);
    view = std::make_unique<TeamsView>(controller);
    view->resize(1300, 800);
    view->show();
    // The first rows arrive asynchronously. A fatal failure here makes GoogleTest skip the test
    // body, so no test runs against a half-loaded list.
    ASSERT_TRUE(waitUntil([&] { return !view->teamList()->isLoading(); }));
  }
  // Takes things down from the outside in: first the dialogs a test left open, such as the delete
  // question with failed stats, then the view, then the fixture's hold on the controller, and the
  // base's service and database last.
  void TearDown() override {
    for (QWidget* panel : openDialogPanels()) dismissDialog(panel);
    view.reset();
    controller.reset();
    AdminPageTest::TearDown();
  }
  // Names in the order the page shows them, so comparing the whole vector checks sorting as well
  // as content.
  std::vector<QString> teamNames() const {
    std::vector<QString> names;
    for (const auto& team : view->shownTeams()) names.push_back(team.teamName);
    return names;
  }
  // Emits the list's own signal instead of clicking, so neither focus nor an active window is
  // needed. A name that is not listed emits nothing and leaves the selection as it was.
  void selectTeam(const QString& name) {
    for (int i = 0; i < static_cast<int>(view->shownTeams().size()); ++i) {
      if (view->shownTeams()[i].teamName == name) Q_EMIT view->teamList()->rowActivated(i);
    }
  }
  // Stores a team with the longest names a user can give (its own, its
  // division's and its market's, 100 characters each) and a member named as
  // long as the directory sends. The names, the team's first.
  QStringList addLongestNamedTeam() {
    // The emoji here and the right-to-left word in the market's name make cutting and measuring
    // harder than plain Latin text would.
    const QString team = test::nameOfLength(QStringLiteral("Framing Crew 👷"), 100);
    const QString division = test::nameOfLength(QStringLiteral("Blanco Valley"), 100);
    const QString market = test::nameOfLength(QStringLiteral("Nordheim فريق"), 100);
    const QString first = test::nameOfLength(QStringLiteral("Grace"), 50);
    const QString last = test::nameOfLength(QStringLiteral("Kim"), 50);
    addDivision(2, division);
    addMarket(4, market);
    // The new ids stay clear of those from SetUp. Membership id 3, used below, is also taken by
    // the test that removes members by keys, so a test needing both has to change one of them.
    addDivisionMarket(3, 2, 4);
    addTeam(5, 2, 4, team);
    addUser(203, first, last);
    addTeamUser(3, 5, 203);
    return {team, division, market, first + u' ' + last};
  }
  // The page's row of the team of that name once it lists it; -1 when it never does.
  static int rowListing(const TeamsView& page, const QString& team) {
    int row = -1;
    waitUntil([&] {
      for (int i = 0; i < static_cast<int>(page.shownTeams().size()); ++i) {
        if (page.shownTeams()[std::size_t(i)].teamName == team) row = i;
      }
      return row >= 0;
    });
    return row;
  }
  // Uses EXPECT because GoogleTest's ASSERT macros need a function returning void. A timeout is
  // recorded as a failure and gives nullptr, so callers assert on the pointer before using it.
  // With several dialogs open, the last one is returned.
  QWidget* openDialog() {
    EXPECT_TRUE(waitUntil([] { return !openDialogPanels().isEmpty(); }));
    return openDialogPanels().isEmpty() ? nullptr : openDialogPanels().last();
  }
  static QString errorLineOf(QWidget* panel) {
    QStringList texts;
    for (auto* label : panel->findChildren<QLabel*>()) {
      if (label->isVisible()) texts << label->text();
    }
    return texts.join(u'|');
  }

  // Shared with the locator and with the extra views some tests build, so a selection or edit made
  // through it is common to them all.
  std::shared_ptr<TeamsController> controller;
  std::unique_ptr<TeamsView> view;
};

TEST_F(TeamsPageTest, ListsAssignedMarketsSortedAndShowsTheSelection) {
  // Sorted by market first and by team name within a market: Austin has "Austin Crew" and
  // "Framing", then Dallas has "Dallas Field". By name alone, "Dallas Field" would come second.
  EXPECT_EQ(teamNames(), (std::vector<QString>{QStringLiteral("Austin Crew"), QStringLiteral("Framing"),
                                               QStringLiteral("Dallas Field")}));
  // Until a team is chosen there is no detail card at all, rather than an empty one.
  EXPECT_EQ(view->detailCard(), nullptr);
  selectTeam(QStringLiteral("Framing"));
  ASSERT_NE(view->detailCard(), nullptr);
  ASSERT_NE(view->memberList(), nullptr);
  ASSERT_TRUE(waitUntil([&] { return !view->memberList()->isLoading(); }));
  EXPECT_TRUE(view->memberList()->isEmptyShown());
  selectTeam(QStringLiteral("Austin Crew"));
  // The card is asked for anew on each pass, so neither a null nor a pointer kept from the
  // previous team is used while the selection changes.
  ASSERT_TRUE(waitUntil([&] { return view->memberList() && view->memberList()->rowCount() == 1; }));
  EXPECT_TRUE(view->memberList()->rowText(0).contains(QStringLiteral("Grace Kim")));
}

// Enter on a team shows its cards beside the list and leaves the keyboard
// in the list, whose chosen row is drawn apart from the others.
TEST_F(TeamsPageTest, ChoosingATeamByKeyboardKeepsTheListFocusedAndMarksTheRow) {
  view->activateWindow();
  // Qt reports a focus widget for the active window, so the focus checks below mean nothing until
  // the window is active.
  ASSERT_TRUE(test::waitForActive(view.get()));
  QListView* list = view->teamList()->list();
  list->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), list);
  // Taken after the list has the focus, so gaining the focus cannot account for the difference
  // found at the end.
  const QImage before = list->viewport()->grab().toImage();
  test::pressKey(Qt::Key_Down);
  test::pressKey(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return view->memberList() != nullptr && !view->memberList()->isLoading(); }));
  EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == list; }));
  EXPECT_EQ(controller->selectedTeam.get()->teamName,
            view->shownTeams()[std::size_t(list->currentIndex().row())].teamName);
  // Compares one point just inside the row's top right corner, before and after. The row is looked
  // up from the current index, so the test does not depend on which row Down lands on.
  const QRect row = list->visualRect(list->currentIndex());
  const QPoint probe(row.right() - 2, row.top() + 2);
  EXPECT_NE(list->viewport()->grab().toImage().pixelColor(probe), before.pixelColor(probe));
}

// Until their first rows arrive the cards say what they load.
TEST_F(TeamsPageTest, CardsNameWhatTheyLoad) {
  const auto loadingText = [](WatchedListCard* card) {
    return card->findChild<QLabel*>(QStringLiteral("sectionLoadingMessage"))->text();
  };
  // A second view on the same controller is caught before its first rows arrive. Nothing may
  // process events between building it and these checks, or the loading text could be gone.
  TeamsView fresh(controller);
  ASSERT_TRUE(fresh.teamList()->isLoading());
  EXPECT_EQ(loadingText(fresh.teamList()), QStringLiteral("Loading teams..."));
  // The same holds for the members card: it is checked right after the selection, with no wait in
  // between.
  selectTeam(QStringLiteral("Framing"));
  ASSERT_TRUE(view->memberList()->isLoading());
  EXPECT_EQ(loadingText(view->memberList()), QStringLiteral("Loading users..."));
}

TEST_F(TeamsPageTest, RenameInPlace) {
  // Choosing a team fills the name field but leaves it read-only until editing is switched on.
  selectTeam(QStringLiteral("Framing"));
  EXPECT_EQ(view->nameField()->text(), QStringLiteral("Framing"));
  EXPECT_FALSE(view->nameField()->isFieldEnabled());
  controller->toggleEditing();
  EXPECT_TRUE(view->nameField()->isFieldEnabled());
  view->nameField()->lineEdit()->clear();
  QTest::keyClicks(view->nameField()->lineEdit(), QStringLiteral("Framing North"));
  EXPECT_TRUE(controller->canSave.get());
  EXPECT_TRUE(view->nameItem()->isDirty());
  // Editing off disables Save; on again enables it with the changed name.
  controller->toggleEditing();
  EXPECT_FALSE(controller->canSave.get());
  controller->toggleEditing();
  EXPECT_TRUE(controller->canSave.get());

  // The reply has to be in place before Enter sends the request. It carries the new name, which
  // the page then takes over for both the selection and the list.
  service.on("POST", QStringLiteral("/team/update"),
             FakeResponse::json(R"({"success":true,"team":{"team_id":2,"division_id":1,"market_id":1,
               "team_name":"Framing North","created_at":"2024-01-01T00:00:00Z","created_by":1,
               "updated_at":"2026-03-01T00:00:00Z","updated_by":1}})"));
  QTest::keyClick(view->nameField()->lineEdit(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return controller->selectedTeam.get()->teamName == QStringLiteral("Framing North"); }));
  const auto sent = service.requestsTo(QStringLiteral("/team/update"));
  // Enter must send exactly one request; the assertion also guards the first() below against an
  // empty list.
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent.first().queryValue(QStringLiteral("team_name")), QStringLiteral("Framing North"));
  // A successful save ends the edit by itself, and with nothing changed any more Save is off
  // again.
  EXPECT_FALSE(controller->isEditing.get());
  EXPECT_FALSE(controller->canSave.get());
  // The list catches up on its own, so it is waited for separately. Index 1 still fits: "Framing
  // North" sorts after "Austin Crew" in the same market.
  ASSERT_TRUE(waitUntil([&] { return teamNames()[1] == QStringLiteral("Framing North"); }));

  // Typing the stored name back clears the change.
  controller->toggleEditing();
  // The detour through "x" makes the name count as changed first. The second call then has to
  // match the name just saved, not the "Framing" the test began with.
  controller->teamNameChanged(QStringLiteral("x"));
  controller->teamNameChanged(QStringLiteral("Framing North"));
  EXPECT_FALSE(controller->nameChanged.get());
  EXPECT_FALSE(controller->canSave.get());
}

TEST_F(TeamsPageTest, AddTeamSelectsTheTeamTheServiceNamed) {
  // Id 77 is not in the seeded data, so finding it selected later proves that the selection
  // follows the reply.
  service.on("POST", QStringLiteral("/team/new"),
             FakeResponse::json(R"({"success":true,"team":{"team_id":77,"division_id":1,"market_id":2,
               "team_name":"Night Crew","created_at":"2024-01-01T00:00:00Z","created_by":1,
               "updated_at":"2024-01-01T00:00:00Z","updated_by":1}})"));
  ASSERT_TRUE(test::showActive(view.get()));
  test::clickOn(view->addTeamButton());
  QWidget* panel = openDialog();
  ASSERT_NE(panel, nullptr);
  auto* name = panel->findChild<QLineEdit*>(QStringLiteral("teamNameField"));
  BusyButton* save = confirmButtonOf(name);
  ASSERT_NE(save, nullptr);
  // Save needs both a name and a division with its market. It stays off here, and still after the
  // name alone is typed.
  EXPECT_FALSE(save->isEnabled());
  ASSERT_TRUE(test::waitForFocus(name)) << test::describeFocus();
  test::typeText(QStringLiteral("Night Crew"));
  EXPECT_FALSE(save->isEnabled());
  auto* division = panel->findChild<SearchChooseField*>(QStringLiteral("teamDivisionField"));
  test::pressKey(Qt::Key_Tab);
  ASSERT_TRUE(test::waitForFocus(division->lineEdit())) << test::describeFocus();
  // Reaching the field by Tab is enough to open its suggestions; no click or typing is needed.
  ASSERT_NE(test::waitForPopup(), nullptr);
  test::typeText(QStringLiteral("Dallas"));
  // Typing narrows the two pairs to one. Waiting for exactly one line matters, since Down and
  // Return would otherwise choose from the unfiltered list.
  ASSERT_TRUE(waitUntil([&] { return division->suggestionsShown() && division->shownLines().size() == 1; }));
  EXPECT_EQ(division->shownLines().first(), QStringLiteral("Central Texas (Dallas)"));
  test::pressKey(Qt::Key_Down);
  test::pressKey(Qt::Key_Return);
  EXPECT_TRUE(save->isEnabled());
  // Return was used up by choosing the suggestion: the dialog is still open and the name is as
  // typed.
  EXPECT_EQ(name->text(), QStringLiteral("Night Crew"));
  test::clickOn(save);
  ASSERT_TRUE(waitUntil([] { return openDialogPanels().isEmpty(); }));
  ASSERT_TRUE(waitUntil([&] { return controller->selectedTeam.get().has_value(); }));
  EXPECT_EQ(controller->selectedTeam.get()->teamId, 77);
  // The reply holds just market_id 2, so the name "Dallas" has to be filled in on this side.
  EXPECT_EQ(controller->selectedTeam.get()->marketName, QStringLiteral("Dallas"));
  const auto sent = service.requestsTo(QStringLiteral("/team/new")).first();
  EXPECT_EQ(sent.queryValue(QStringLiteral("division_id")), QStringLiteral("1"));
  EXPECT_EQ(sent.queryValue(QStringLiteral("market_id")), QStringLiteral("2"));
  // The dialog's controller lives in the locator no longer than the dialog, so the next "Add Team"
  // starts without the old name and choice.
  EXPECT_FALSE(locator().contains<TeamAddDialogController>());
}

// Runs the dialog's controller without opening a panel. Two failures are told apart: a refusal
// shows the service's own message, while a 500 shows the fixed kCreateTeamFailed text.
TEST_F(TeamsPageTest, AddTeamRefusedShowsTheServiceMessage) {
  const auto dialog = controller->addTeamDialog();
  dialog->onTeamNameChanged(QStringLiteral("Crew"));
  dialog->onSelectedDivisionChanged(pair(1, "Central Texas", 1, "Austin"));
  EXPECT_TRUE(dialog->state.enable.get());
  service.on("POST", QStringLiteral("/team/new"), FakeResponse::json(R"({"success":false,"message":"Taken."})"));
  EXPECT_FALSE(run(dialog->saveTeam()));
  EXPECT_EQ(dialog->state.errorText.get(), QStringLiteral("Taken."));
  // A later reply for the same method and path takes over from the earlier one, which lets one
  // test play through several outcomes.
  service.on("POST", QStringLiteral("/team/new"), FakeResponse::json("{}", 500));
  EXPECT_FALSE(run(dialog->saveTeam()));
  EXPECT_EQ(dialog->state.errorText.get(), kCreateTeamFailed);
  EXPECT_FALSE(dialog->createdTeam.has_value());
}

TEST_F(TeamsPageTest, DeleteTeamShowsWhatDependsOnItAndClosesTheCards) {
  selectTeam(QStringLiteral("Austin Crew"));
  // The two counts differ, 1 user and 3 assignments, so the note's "3" below cannot have come from
  // the wrong field.
  service.on("GET", QStringLiteral("/team/stats"),
             FakeResponse::json(R"({"team_id":3,"user_count":1,"community_assignment_count":3})"));
  service.on("POST", QStringLiteral("/team/delete"), FakeResponse::json("{}"));
  QTest::mouseClick(view->deleteTeamButton(), Qt::LeftButton);
  QWidget* panel = openDialog();
  ASSERT_NE(panel, nullptr);
  auto* related = panel->findChild<QLabel*>(QStringLiteral("dangerNote"));
  // The note stays hidden until the stats arrive, and the confirm button has to be waited for too;
  // a click on a disabled button would do nothing.
  ASSERT_TRUE(waitUntil([&] { return related->isVisible(); }));
  EXPECT_TRUE(related->text().startsWith(QStringLiteral("3 related community assignments")));
  // The button is found from a widget inside the dialog, so any of its children can serve as the
  // starting point.
  BusyButton* confirm = confirmButtonOf(related);
  ASSERT_TRUE(waitUntil([&] { return confirm->isEnabled(); }));
  QTest::mouseClick(confirm, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([] { return openDialogPanels().isEmpty(); }));
  EXPECT_FALSE(controller->selectedTeam.get().has_value());
  ASSERT_TRUE(waitUntil([&] { return teamNames().size() == 2; }));
  EXPECT_EQ(view->detailCard(), nullptr);
  EXPECT_EQ(service.requestsTo(QStringLiteral("/team/delete")).first().queryValue(QStringLiteral("team_id")),
            QStringLiteral("3"));
}

TEST_F(TeamsPageTest, FailedStatsKeepDeleteDisabled) {
  selectTeam(QStringLiteral("Framing"));
  service.on("GET", QStringLiteral("/team/stats"), FakeResponse::json("{}", 500));
  QTest::mouseClick(view->deleteTeamButton(), Qt::LeftButton);
  QWidget* panel = openDialog();
  ASSERT_NE(panel, nullptr);
  // While the dialog is open its controller can be found in the locator, which gives the test a
  // loading state to wait on.
  auto* controllerOfDialog = locator().find<TeamDeleteDialogController>();
  ASSERT_NE(controllerOfDialog, nullptr);
  // Wait for the stats to fail before looking at the button: it could also be disabled merely
  // because loading is still going on.
  ASSERT_TRUE(waitUntil([&] { return !controllerOfDialog->isLoading.get(); }));
  EXPECT_EQ(controllerOfDialog->state.errorText.get(), kTeamStatsFailed);
  EXPECT_FALSE(confirmButtonOf(panel->findChild<QLabel*>(QStringLiteral("dangerNote")))->isEnabled());
}

TEST_F(TeamsPageTest, RemovingAMemberKeepsTheirOtherTeams) {
  selectTeam(QStringLiteral("Austin Crew"));
  ASSERT_TRUE(waitUntil([&] { return view->memberList() && view->memberList()->rowCount() == 1; }));
  // The same dialog is used for both attempts: after the 404 it shows the error and can be tried
  // again, and the second attempt succeeds.
  const auto failing = controller->deleteMemberDialog(view->shownMembers().front());
  service.on("POST", QStringLiteral("/team/user/delete"), FakeResponse::json("{}", 404));
  EXPECT_FALSE(run(failing->deleteTeamUser()));
  EXPECT_EQ(failing->state.errorText.get(), kDeleteMemberFailed);

  service.on("POST", QStringLiteral("/team/user/delete"), FakeResponse::json("{}"));
  EXPECT_TRUE(run(failing->deleteTeamUser()));
  ASSERT_TRUE(waitUntil([&] { return view->memberList()->isEmptyShown(); }));
  // Grace's row in Dallas Field (team 1) must survive, which shows that one membership was removed
  // and not the user's rows as a whole.
  EXPECT_EQ(run(db->getTeamUserList(1).get()).size(), 1u);
}

// A member removed by keys takes their row's button with them; the focus
// stays in the members card: on the list while rows are left, then on the
// card's "Add User".
TEST_F(TeamsPageTest, RemovingAMemberByKeysKeepsTheFocusInTheirCard) {
  // Adds Bob beside Grace while the page is already open, so the card has two rows to remove one
  // after the other.
  addTeamUser(3, 3, 202);
  selectTeam(QStringLiteral("Austin Crew"));
  ASSERT_TRUE(waitUntil([&] { return view->memberList() && view->memberList()->rowCount() == 2; }));
  ASSERT_TRUE(test::showActive(view.get()));
  service.on("POST", QStringLiteral("/team/user/delete"), FakeResponse::json("{}"));
  // The number is the rows that should be left after each round: 1 after the first removal, 0
  // after the second.
  for (const int left : {1, 0}) {
    WatchedListCard* card = view->memberList();
    QToolButton* remove = nullptr;
    for (auto* button : card->findChildren<QToolButton*>()) {
      if (button->isVisible() && button->accessibleName().startsWith(QStringLiteral("Remove user"))) remove = button;
    }
    ASSERT_NE(remove, nullptr);
    remove->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitForFocus(remove));
    // Space presses a focused tool button; the test stays on the keyboard because a click could
    // move the focus itself.
    test::pressKey(Qt::Key_Space);
    QWidget* panel = openDialog();
    ASSERT_NE(panel, nullptr);
    // The question opens on its answer: Enter confirms it.
    ASSERT_TRUE(test::waitForFocus(confirmButtonOf(panel))) << test::describeFocus();
    test::pressKey(Qt::Key_Return);
    // Both must have happened before the focus is judged: the dialog has closed and the removed
    // row, with its button, has gone.
    ASSERT_TRUE(waitUntil([&] { return openDialogPanels().isEmpty() && card->rowCount() == left; }));
    QWidget* expected = left > 0 ? static_cast<QWidget*>(card->list()) : view->addMemberButton();
    ASSERT_NE(expected, nullptr);
    EXPECT_TRUE(test::waitForFocus(expected)) << left << " " << test::describeFocus();
  }
}

TEST_F(TeamsPageTest, AddMemberSendsTheFieldRole) {
  selectTeam(QStringLiteral("Framing"));
  const auto dialog = controller->addMemberDialog(*controller->selectedTeam.get());
  EXPECT_FALSE(dialog->state.enable.get());
  service.on("GET", QStringLiteral("/team/user/search"),
             FakeResponse::json(R"({"users":[{"user_id":202,"user_type":1,"username":"byoung","email":"b@example.com",
               "first_name":"Bob","last_name":"Young","is_enabled":true}],"success":true,"message":""})"));
  const auto found = run(dialog->searchTeamUsers(QStringLiteral("b")));
  ASSERT_EQ(found.size(), 1u);
  // The search names the team as well as the text, here Framing's id 2.
  EXPECT_EQ(service.last().queryValue(QStringLiteral("team_id")), QStringLiteral("2"));
  dialog->onSelectedUserChanged(found.front());
  EXPECT_TRUE(dialog->state.enable.get());
  service.on("POST", QStringLiteral("/team/user/add"),
             FakeResponse::json(R"({"success":true,"team_user":{"team_user_id":9,"team_id":2,"user_id":202,
               "assignment_role":1,"created_at":"2024-01-01T00:00:00Z","created_by":1,
               "updated_at":"2024-01-01T00:00:00Z","updated_by":1}})"));
  EXPECT_TRUE(run(dialog->saveUser()));
  // Reads the latest request, so it has to come straight after the save, before anything else is
  // sent.
  EXPECT_EQ(service.last().queryValue(QStringLiteral("assignment_role")), QStringLiteral("1"));
  ASSERT_TRUE(waitUntil([&] { return view->memberList()->rowCount() == 1; }));
  // The reply to the add gives just user_id 202, so the name in the row comes from elsewhere than
  // that reply.
  EXPECT_TRUE(view->memberList()->rowText(0).contains(QStringLiteral("Bob Young")));
}

// Renaming a team is its edit: the footer follows it and the window size.
TEST_F(TeamsPageTest, TheFooterSpreadsItsButtonsOnAPhoneAndShowsThereOnlyWhileEditing) {
  selectTeam(QStringLiteral("Framing"));
  // The controller can only toggle, so it is called just when the state differs; otherwise asking
  // twice for "on" would switch editing off.
  const auto setEditing = [&](bool on) {
    if (on != controller->isEditing.get()) controller->toggleEditing();
  };
  test::expectFooterFollowsWindowSize(view.get(), {view->footer(), view->cancelButton(), view->saveButton()},
                                      setEditing);
}

// A team with the longest names a user can give (its own, its division's and
// its market's, 100 characters each) and a member named as long as the
// directory sends, chosen by a click, at 1440x900 and 900x700 in both looks:
// every control lies inside the window or a scroll area that scrolls it into
// view, every name reads whole or cut with "…" (whole in its tooltip and
// accessible name), the read-only name field shows the name's start, no card
// is squeezed below its controls and the team list keeps a readable width.
TEST_F(TeamsPageTest, WithTheLongestNamesEveryControlIsWithinReachAndEveryNameReadsWhole) {
  const QStringList names = addLongestNamedTeam();
  // Hides the fixture's page so that the new one, placed in its own window, is the one on screen.
  view->hide();
  auto* page = new TeamsView(controller);
  test::PageWindow shown(page, {1440, 900});
  const int row = rowListing(*page, names.front());
  ASSERT_GE(row, 0);
  // The click below aims at the row's centre, so the layout must have stopped moving before that
  // position is read.
  ASSERT_TRUE(test::settleLayouts());
  QListView* list = page->teamList()->list();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
  ASSERT_TRUE(waitUntil([&] { return page->memberList() && page->memberList()->rowCount() == 1; }));
  test::expectTheLongestNamesReadWhole(shown, QStringLiteral("teams"), names, {.alsoCheck = [&] {
                                         EXPECT_GE(page->teamList()->width(), 200);
                                         // A line edit scrolls to keep its cursor in view, so a
                                         // cursor at 0 is what makes a long name show its start.
                                         EXPECT_EQ(page->nameField()->lineEdit()->cursorPosition(), 0);
                                       }});
}

// With the longest-named team chosen by a click or by the keys and its name
// being changed, Tab from the page's first control goes through the page as
// it is drawn (the list, the team's card, its members) and ends on the
// footer's Cancel and Save: the team's cards are made after the footer, and
// Tab would reach them after it.
class TeamsTabOrderTest : public TeamsPageTest, public ::testing::WithParamInterface<test::RowChoice> {};

TEST_P(TeamsTabOrderTest, TabFollowsTheDrawnOrderWithATeamChosen) {
  const QString team = addLongestNamedTeam().front();
  view->hide();
  auto* page = new TeamsView(controller);
  test::PageWindow shown(page, GetParam().size);
  // An ASSERT that fails inside the helper leaves just the helper; this wrapper ends the test as
  // well. The row is passed as a function so it is looked up when needed, since the rows arrive
  // asynchronously.
  ASSERT_NO_FATAL_FAILURE(test::showAndChooseRow(
      shown.window(), page->teamList()->list(), [&] { return rowListing(*page, team); }, GetParam().by));
  ASSERT_TRUE(waitUntil([&] { return page->memberList() && page->memberList()->rowCount() == 1; }));
  test::clickOn(page->editButton());
  ASSERT_TRUE(test::waitForFocus(page->nameField()->lineEdit()));
  // End comes first because Backspace at the start of the name would delete nothing. The removed
  // letter makes the name differ, which enables Save; Tab skips disabled buttons, so an unchanged
  // name would leave Save out of the walk.
  test::pressKey(Qt::Key_End);
  test::pressKey(Qt::Key_Backspace);
  ASSERT_TRUE(waitUntil([&] { return page->saveButton()->isEnabled(); }));
  ASSERT_TRUE(test::settleLayouts());
  test::expectTabFollowsDrawnOrder(page, page->addTeamButton());
}

// Runs the test once for each entry of kRowChoices, which sets the window size and the way the row
// is chosen.
INSTANTIATE_TEST_SUITE_P(Choices, TeamsTabOrderTest, ::testing::ValuesIn(test::kRowChoices), test::rowChoiceName);

}  // namespace
}  // namespace veltrix
