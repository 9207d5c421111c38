// The community list and detail pages with their cards and dialogs, on a
// real database file and the stand-in service on loopback.

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

#include "community_fixture.h"
#include "controllers/local_state.h"
#include "core/service_locator.h"
#include "model/serializers.h"
#include "modules/community/account_section.h"
#include "modules/community/alias_section.h"
#include "modules/community/assignment_section.h"
#include "modules/community/communities_view.h"
#include "modules/community/community_controller.h"
#include "modules/community/community_detail_controller.h"
#include "modules/community/community_detail_view.h"
#include "modules/community/delete_community_controller.h"
#include "modules/community/new_community_dialog.h"
#include "support/accessibility_check.h"
#include "support/focus_recorder.h"
#include "support/layout_check.h"
#include "support/test_support.h"
#include "support/user_input.h"
#include "widgets/content_frame.h"
#include "widgets/data_grid.h"
#include "widgets/dialog_flow.h"
#include "widgets/icons.h"
#include "widgets/small_controls.h"
#include "widgets/veltrix_dialog.h"
#include "widgets/watched_list_card.h"

namespace veltrix::test {
namespace {

using namespace std::chrono_literals;

QByteArray communityJson(std::int64_t id, const QString& name, const QString& city) {
  return QStringLiteral(R"({"community_id":%1,"market_id":1,"community_name":"%2","community_city":"%3",)"
                        R"("product_types":[],"created_at":"2024-01-01T00:00:00Z","created_by":1,)"
                        R"("updated_at":"2024-03-07T14:05:09Z","updated_by":1})")
      .arg(id)
      .arg(name, city)
      .toUtf8();
}

class CommunityListTest : public CommunityPageTest {};

TEST_F(CommunityListTest, GridShowsManagersLotsAndLeadsToTheCommunityAndItsLots) {
  addOrganisation();
  db::CommunityCompanion second;
  second.communityId = 11;
  second.marketId = 1;
  second.communityName = QStringLiteral("Aspen");
  second.createdAt = Timestamp::fromUnixSeconds(0, true);
  second.updatedAt = Timestamp::fromUnixSeconds(0, true);
  run(db->community().insert(second));
  // Copies Aspen and changes the market to 2, which is not assigned. Three communities are stored,
  // so the two rows expected below show that this one is filtered out.
  db::CommunityCompanion hidden = second;
  hidden.communityId = 12;
  hidden.marketId = 2;
  hidden.communityName = QStringLiteral("Not mine");
  run(db->community().insert(hidden));
  addUser(201, QStringLiteral("Ann"), QStringLiteral("Lee"));
  addUser(202, QStringLiteral("Bob"), QStringLiteral("Ray"));
  assign(1, 10, 201, AssignmentType::user, AssignmentRole::field);
  assign(2, 10, 202, AssignmentType::user, AssignmentRole::field);
  addLot(QStringLiteral("lot-1"), 10, QStringLiteral("1"));

  auto share = std::make_shared<CommunityController>(orgServices());
  CommunitiesView view(share);
  view.resize(1200, 700);
  // Read before the event loop has delivered the rows, so the footer still counts none.
  EXPECT_EQ(view.footer()->status(), QStringLiteral("0 communities"));
  DataGrid* grid = view.grid();
  // Aspen is row 0 and Oak Hill row 1, although Oak Hill was stored first. The row numbers used
  // below depend on this order.
  ASSERT_TRUE(waitUntil([&] { return grid->rowCount() == 2; }));
  EXPECT_EQ(view.footer()->status(), QStringLiteral("2 communities"));
  EXPECT_EQ(grid->shownText(0, QStringLiteral("name")), QStringLiteral("Aspen"));
  EXPECT_EQ(grid->shownText(0, QStringLiteral("field_manager")), QStringLiteral("Unassigned"));
  EXPECT_EQ(grid->shownText(0, QStringLiteral("lots")), QStringLiteral("-"));
  const QString managers = grid->shownText(1, QStringLiteral("field_manager"));
  // Either order passes, so the test does not depend on how the two managers' names are put
  // together.
  EXPECT_TRUE(managers == QStringLiteral("Ann Lee, Bob Ray") || managers == QStringLiteral("Bob Ray, Ann Lee"));
  // The model is asked by column number here, and 2 must stay the field manager column. The
  // tooltip repeats the whole cell text, which helps when the cell is too narrow for it.
  const QModelIndex managerCell = grid->view()->model()->index(1, 2);
  EXPECT_EQ(managerCell.data(Qt::ToolTipRole).toString(), managers);
  EXPECT_EQ(grid->shownText(1, QStringLiteral("lots")), QStringLiteral("1"));

  grid->activate(1, QStringLiteral("name"));
  EXPECT_EQ(currentPath(), QStringLiteral("/community/detail"));
  EXPECT_EQ(currentArgument().toLongLong(), 10);
  // Set beforehand to show that the lots cell leaves this choice alone, unlike
  // navigateLotGridForCommunity, which sets it from its argument.
  state->showCompleted.set(true);
  grid->activate(0, QStringLiteral("lots"));
  EXPECT_EQ(currentPath(), QStringLiteral("/lots"));
  EXPECT_EQ(state->lotGridQuery.get(), LotGridQuery(CommunityLotGridQuery{11, QStringLiteral("Aspen")}));
  EXPECT_TRUE(state->showCompleted.get());
  // The market cell leads nowhere: the path is still the one the lots cell opened.
  grid->activate(0, QStringLiteral("market_name"));
  EXPECT_EQ(currentPath(), QStringLiteral("/lots"));
}

// Covers the text helper without a database. A missing list gives an empty text here, although the
// grid shows "Unassigned" for a community without managers.
TEST(CommunityListRows, FieldManagersAreSeparatedByACommaAndABlank) {
  EXPECT_EQ(CommunityController::fieldManagerText(QStringLiteral("A B,C D")), QStringLiteral("A B, C D"));
  EXPECT_EQ(CommunityController::fieldManagerText(std::nullopt), QString());
}

class CommunityDetailTest : public CommunityPageTest {
 protected:
  // Creates the controller for community 10 on the first call, so a test can store its rows
  // beforehand, and returns the same one afterwards. It is registered under the tag "10", which is
  // where the tests look it up for a view, so page() must run before findShared.
  CommunityDetailController& page() {
    if (!controller) {
      controller = &locator().emplaceTagged<CommunityDetailController>(QStringLiteral("10"), 10, orgServices());
    }
    return *controller;
  }
  // Does not own the controller; the locator holds it, and this pointer only spares a second
  // registration.
  CommunityDetailController* controller = nullptr;
};

// A field is dirty while its value differs from the stored one, so typing the old value again
// clears the mark. Saving needs at least one change and a name that is not empty.
TEST_F(CommunityDetailTest, ChangeMarksAndTheSaveButtonFollowTheEditedValues) {
  addOrganisation();
  auto& c = page();
  // The stored values must be loaded first, because they are what each edit is compared with.
  ASSERT_TRUE(run(c.getCommunityData()).has_value());
  c.toggleEditing();
  c.communityNameChanged(QStringLiteral("Oak Hills"));
  EXPECT_TRUE(c.nameDirty.get());
  EXPECT_TRUE(c.canSave.get());
  EXPECT_EQ(c.headerName.get(), QStringLiteral("Oak Hills"));
  c.communityNameChanged(QStringLiteral("Oak Hill"));
  EXPECT_FALSE(c.nameDirty.get());
  EXPECT_FALSE(c.canSave.get());
  c.communityCityChanged(QStringLiteral("Round Rock"));
  // The changed city and the emptied name are both changes, yet the empty name alone blocks
  // saving.
  c.communityNameChanged(QString());
  EXPECT_TRUE(c.hasChanges.get());
  EXPECT_FALSE(c.canSave.get());
  // Restores the stored name, so that the city is the single change left for the update built
  // next.
  c.communityNameChanged(QStringLiteral("Oak Hill"));

  // The update marks each changed field with its own has_ flag. With only the city edited,
  // has_community_city is true and the seven flags in the loop below are false or absent.
  const CommunityUpdate update = c.buildCommunityUpdate();
  const auto json = standardSerializers().toJson(update);
  EXPECT_EQ(json.value("community_id", 0), 10);
  EXPECT_EQ(json.value("community_city", std::string()), "Round Rock");
  EXPECT_TRUE(json.value("has_community_city", false));
  for (const char* flag : {"has_community_name", "has_community_street1", "has_community_street2",
                           "has_community_state", "has_community_zip", "has_product_types", "has_market_id"}) {
    EXPECT_FALSE(json.value(flag, false)) << flag;
  }
  // Passes when market_id is missing and also when it is written as null.
  EXPECT_FALSE(json.contains("market_id") && !json["market_id"].is_null());

  // A product type removed and selected again is no change; the reference is the stored set.
  c.productTypeChanged(ProductType::tile, true);
  EXPECT_TRUE(c.productTypesDirty.get());
  c.productTypeChanged(ProductType::tile, false);
  EXPECT_FALSE(c.productTypesDirty.get());
  // Leaving edit mode with the icon keeps the typed values.
  c.toggleEditing();
  EXPECT_EQ(c.editedCity, QStringLiteral("Round Rock"));
  EXPECT_TRUE(c.cityDirty.get());
}

// A database fault the user did not expect reaches the log of a release
// build as a warning naming SQLite's codes; SQLite's own message, which can
// quote the data (here a trigger's), stays out of every line.
TEST_F(CommunityDetailTest, AnAnswerTheDatabaseCannotStoreLeavesAWarningWithoutTheCommunitysData) {
  addOrganisation();
  auto& c = page();
  run(c.getCommunityData());
  c.toggleEditing();
  c.communityCityChanged(QStringLiteral("Round Rock"));
  // The triggers make SQLite refuse the write that follows the service's answer. They are created
  // after addOrganisation, whose own insert into Community they would block. Covering both INSERT
  // and UPDATE keeps the test independent of the statement the save uses. Both places marked %1
  // take the same word, giving for instance refuse_INSERT BEFORE INSERT.
  run(db->run<int>([](db::DbContext& context) {
    for (const char* when : {"INSERT", "UPDATE"})
      context.execute(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON Community BEGIN SELECT "
                                     "RAISE(ABORT, 'Oak Hill of Round Rock, halvarez@example.com'); END")
                          .arg(QLatin1String(when)));
    return 0;
  }));
  // The service accepts the update, so the failure under test comes from storing the answer and
  // not from the request.
  service.on("POST", QStringLiteral("/community/update"),
             FakeResponse::json(QByteArray(R"({"success":true,"community":)") +
                                communityJson(10, QStringLiteral("Oak Hill"), QStringLiteral("Round Rock")) + "}"));
  const LogCapture log;
  run(c.saveCommunity());
  // A save that could not be stored leaves the user in edit mode, just as a refusal by the service
  // does.
  EXPECT_TRUE(c.isEditing.get());
  const QStringList warnings = LogCapture::warnings().filter(QStringLiteral("Community update failed"));
  ASSERT_EQ(warnings.size(), 1) << LogCapture::lines().join(u'\n').toStdString();
  // 19 is SQLite's constraint error, the primary code that RAISE(ABORT) produces. The check stops
  // at the slash and leaves the detail after it open.
  EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("Community update failed: SqliteError 19/")))
      << warnings.first().toStdString();
  // Goes through the captured lines of every level, since the trigger's text could also slip into
  // a line below a warning.
  for (const QString& line : LogCapture::lines()) {
    EXPECT_FALSE(line.contains(QStringLiteral("Oak Hill"))) << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("halvarez"))) << line.toStdString();
  }
}

TEST_F(CommunityDetailTest, ASaveStoresTheAnswerAndARefusalKeepsEditMode) {
  addOrganisation();
  auto& c = page();
  run(c.getCommunityData());
  c.toggleEditing();
  c.communityCityChanged(QStringLiteral("Round Rock"));
  // Answers a single request with a refusal sent under a normal HTTP status, so it is the success
  // flag in the body that decides.
  service.once("POST", QStringLiteral("/community/update"), FakeResponse::json(R"({"success":false,"message":"No"})"));
  run(c.saveCommunity());
  EXPECT_TRUE(c.isEditing.get());
  // The edit is still there and can be sent again; isSaving must have dropped back, or the page
  // would look busy after the refusal.
  EXPECT_TRUE(c.canSave.get());
  EXPECT_FALSE(c.isSaving.get());

  service.on("POST", QStringLiteral("/community/update"),
             FakeResponse::json(QByteArray(R"({"success":true,"community":)") +
                                communityJson(10, QStringLiteral("Oak Hill"), QStringLiteral("Round Rock")) + "}"));
  // The same edit is sent again without retyping. This time the answer is stored, edit mode ends
  // and the city becomes the new reference, so its change mark clears.
  run(c.saveCommunity());
  EXPECT_FALSE(c.isEditing.get());
  EXPECT_FALSE(c.cityDirty.get());
  EXPECT_EQ(c.communityData()->communityCity, QStringLiteral("Round Rock"));
  // Asks the database itself, because the controller's copy alone would not show that the row was
  // written.
  EXPECT_EQ(count(QStringLiteral("Community"), QStringLiteral("community_city = 'Round Rock'")), 1);
  const auto sent = service.requestsTo(QStringLiteral("/community/update")).last();
  EXPECT_TRUE(sent.body.contains("\"has_community_city\":true"));
}

TEST_F(CommunityDetailTest, LastUpdatedIsWrittenInLocalTimeWithATwelveHourClock) {
  EXPECT_EQ(lastUpdatedText(std::nullopt), QStringLiteral("Last updated: N/A"));
  // Starts from a local time and converts it to UTC, so the expected text holds in whatever time
  // zone the test runs: 14:05:09 local must read 02:05:09 PM.
  const QDateTime local(QDate(2024, 3, 7), QTime(14, 5, 9), Qt::LocalTime);
  const auto stamp = Timestamp::fromQDateTime(local.toUTC());
  EXPECT_EQ(lastUpdatedText(stamp), QStringLiteral("Last updated: 03-07-2024 02:05:09 PM"));
}

TEST_F(CommunityDetailTest, PageShowsTheCardsAndOffersDeletionOnlyForEmptyCommunities) {
  addOrganisation();
  // The two names differ only in case. The capital one is expected first although it is stored
  // second, so the card does not simply follow the order of insertion.
  addAlias(1, 10, QStringLiteral("b-alias"));
  addAlias(2, 10, QStringLiteral("B-alias"));
  page();  // registers the controller the view finds
  // The view takes shared ownership of the controller that page() has just registered; without
  // that call there would be nothing under the tag.
  CommunityDetailView view(locator().findShared<CommunityDetailController>(QStringLiteral("10")));
  view.resize(1200, 800);
  view.show();
  ASSERT_TRUE(waitUntil([&] { return view.bodyShown(); }));
  EXPECT_EQ(view.header()->title(), QStringLiteral("Oak Hill"));
  auto* aliases = view.findChild<WatchedListCard*>(QStringLiteral("aliasesCard"));
  ASSERT_NE(aliases, nullptr);
  ASSERT_TRUE(waitUntil([&] { return aliases->rowCount() == 2; }));
  EXPECT_EQ(aliases->rowText(0), QStringLiteral("B-alias"));
  auto* builders = view.findChild<WatchedListCard*>(QStringLiteral("buildersCard"));
  ASSERT_TRUE(waitUntil([&] { return builders->rowCount() == 1; }));
  EXPECT_EQ(builders->rowText(0), QStringLiteral("Acme"));
  // Emits the card's signal directly in place of a click. Row 0 is Acme, so the page opened must
  // receive account 100.
  Q_EMIT builders->rowActivated(0);
  EXPECT_EQ(currentPath(), QStringLiteral("/accounts/detail"));
  EXPECT_EQ(currentArgument().toLongLong(), 100);
  // Not an administrator: no delete control.
  EXPECT_FALSE(view.deleteButton()->isVisible());
  // Deleting shows a trash can, not the × that reads as closing the page.
  auto* trash = qobject_cast<QToolButton*>(view.deleteButton());
  ASSERT_NE(trash, nullptr);
  // Compares the drawn pixels at size 20, so the glyph and its colour both have to match.
  EXPECT_EQ(trash->icon().pixmap(20).toImage(), glyphPixmap(glyphs::trash, lookColors::icon(), 20).toImage());
}

// A 1280 x 800 window leaves the page about 1070 wide beside the rail: the
// information card in edit mode, with every field and product type, lays
// out without scrolling sideways or cutting anything.
TEST_F(CommunityDetailTest, TheInformationCardInEditModeNeedsNoSidewaysScrollingBesideTheRail) {
  addOrganisation();
  page();
  state->isOnline.set(true);
  window.resize(1280, 800);
  ASSERT_TRUE(showActive(&window));
  auto* view = new CommunityDetailView(locator().findShared<CommunityDetailController>(QStringLiteral("10")), &window);
  // Stands in for the page beside the rail: it starts at 213 and is 1067 wide, which ends exactly
  // at the window's 1280.
  view->setGeometry(213, 0, 1067, 800);
  view->show();
  ASSERT_TRUE(waitUntil([&] { return view->bodyShown(); }));
  auto* edit = view->findChild<QToolButton*>(QStringLiteral("editIcon"));
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(waitUntil([&] { return edit->isVisible(); }));
  clickOn(edit);
  ASSERT_TRUE(waitUntil([&] { return page().isEditing.get(); }));
  // Opening the form changes the layout, and measuring before it settles would report faults that
  // are gone a moment later.
  ASSERT_TRUE(settleLayouts());
  EXPECT_THAT(layoutFaults(view, {.pageScrollsSideways = false, .contrast = false}), ::testing::IsEmpty());
  // The view is a child of the fixture's window, which lives until after TearDown. Deleting it
  // here ends the view while the client's services still exist.
  delete view;
}

// The × of each row is a named action of a list item in the accessibility
// tree; Tab from a list walks its rows' actions, Delete on the focused row
// asks for that row's removal, and Enter on an alias renames it.
TEST_F(CommunityDetailTest, RowActionsAreInTheAccessibilityTreeAndTheKeyboardReachesThem) {
  addOrganisation();
  addAlias(1, 10, QStringLiteral("North"));
  page();
  CommunityDetailView view(locator().findShared<CommunityDetailController>(QStringLiteral("10")));
  view.resize(1200, 800);
  view.show();
  view.activateWindow();
  ASSERT_TRUE(test::waitForActive(&view));
  ASSERT_TRUE(waitUntil([&] { return view.bodyShown(); }));
  auto* builders = view.findChild<WatchedListCard*>(QStringLiteral("buildersCard"));
  auto* aliases = view.findChild<WatchedListCard*>(QStringLiteral("aliasesCard"));
  ASSERT_TRUE(waitUntil([&] { return builders->rowCount() == 1 && aliases->rowCount() == 1; }));

  // Follows the tree downwards from list to row to button, and checks at each step that the parent
  // link leads back up.
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(builders->list());
  ASSERT_EQ(list->childCount(), 1);
  QAccessibleInterface* row = list->child(0);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->role(), QAccessible::ListItem);
  EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("Acme"));
  EXPECT_EQ(row->parent()->object(), builders->list());
  QAccessibleInterface* remove = accessibleChild(row, QAccessible::PushButton, QStringLiteral("Remove builder Acme"));
  ASSERT_NE(remove, nullptr);
  EXPECT_EQ(remove->parent()->object(), row->object());
  // The button found by its accessible name must be the very widget drawn in the row, not a second
  // object that merely carries the same name.
  EXPECT_EQ(accessibleChild(QAccessible::queryAccessibleInterface(aliases->list())->child(0), QAccessible::PushButton,
                            QStringLiteral("Delete alias North"))
                ->object(),
            aliases->rowWidget(0)->findChild<QWidget*>(QStringLiteral("removeRowButton")));

  builders->list()->setFocus(Qt::TabFocusReason);
  // Tab goes from the list to the row's remove button, and Shift+Tab returns to the list. Delete
  // is then pressed on the list itself, so it has to act on the list's current row.
  pressKey(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("Remove builder Acme"));
  pressKey(Qt::Key_Backtab);
  ASSERT_EQ(QApplication::focusWidget(), builders->list());
  pressKey(Qt::Key_Delete);
  ASSERT_NE(waitForDialogBody(QStringLiteral("removeBuilderBody")), nullptr);
  // Closes the question without confirming it, and waits, because the next keys must reach the
  // page and not the dialog.
  dismissDialog(openDialog());
  ASSERT_TRUE(waitUntil([] { return openDialog() == nullptr; }));

  // The dialog had taken the keyboard, so the page's window has to be active again before focus
  // can be set in it.
  view.activateWindow();
  ASSERT_TRUE(test::waitForActive(&view));
  aliases->list()->setFocus(Qt::TabFocusReason);
  pressKey(Qt::Key_Return);
  // The dialog stays open at the end of the test; the fixture's TearDown closes it.
  ASSERT_NE(waitForDialogBody(QStringLiteral("editAliasBody")), nullptr);
}

// Where a control is drawn on the page: its part (the header and what holds
// the cards, each card in reading order: down the left column, then down
// the right; then the footer) and its box within that part.
struct DrawnPlace {
  QWidget* widget = nullptr;
  // 0 is the header and what holds the cards, 1 up to the number of cards is a card in reading
  // order, and one more than that is the footer.
  int part = 0;
  // Relative to the card for a control in a card, and in screen coordinates otherwise. The two are
  // not mixed, because boxes are compared only within one part.
  QRect box;
};

// Whether `a` is drawn before `b`: an earlier part, or what holds `b`, or
// higher in the same part, or beside it on the same line and further left.
bool drawnBefore(const DrawnPlace& a, const DrawnPlace& b) {
  if (a.part != b.part) return a.part < b.part;
  // A container takes focus before its contents, as a list does before the buttons in its rows.
  // The reverse case below answers false, so that the two directions agree.
  if (a.widget->isAncestorOf(b.widget)) return true;
  if (b.widget->isAncestorOf(a.widget)) return false;
  // Boxes that share some height count as one line. With a covering rows 0 to 19 and b rows 10 to
  // 39, neither ends above the other, so the left edge decides.
  if (a.box.bottom() < b.box.top()) return true;
  if (b.box.bottom() < a.box.top()) return false;
  return a.box.left() < b.box.left();
}

// The order Tab walks the page from its first control, once round.
QList<QWidget*> tabStopsFrom(QWidget* page, QWidget* first) {
  QList<QWidget*> walked;
  first->setFocus(Qt::TabFocusReason);
  // Bounds the walk. A page with more stops than this would be cut short, and the caller's
  // comparison would fail.
  constexpr int kMostStops = 80;
  for (int i = 0; i < kMostStops; ++i) {
    QWidget* focused = QApplication::focusWidget();
    // The walk ends when focus is lost, leaves the page, or returns to a control already visited,
    // which is how a full round closes.
    if (!focused || !page->isAncestorOf(focused) || walked.contains(focused)) break;
    walked << focused;
    pressKey(Qt::Key_Tab);
  }
  return walked;
}

// A keyboard user walks the community page with Tab in the order it is
// drawn: the header, the information card (its edit button, the fields,
// the counters and "+ Lot" and "+ Range" on their line), then the cards
// beside it top down, each row's × after its row's text, and the footer.
TEST_F(CommunityDetailTest, TabWalksThePageInTheOrderItIsDrawn) {
  struct Case {
    const char* name;
    QSize size;
    bool editing;
  };
  // The same page is walked at two widths and with and without the form. The expected order is
  // worked out from the drawn positions each time, so no list of names has to be kept here.
  const Case cases[] = {
      {"wide, reading", {1200, 900}, false},
      {"wide, editing", {1200, 900}, true},
      {"narrow, editing", {640, 900}, true},
  };
  addOrganisation();
  addAlias(1, 10, QStringLiteral("North"));
  addAlias(2, 10, QStringLiteral("South"));
  addUser(201, QStringLiteral("Ann"), QStringLiteral("Lee"));
  assign(1, 10, 201, AssignmentType::user, AssignmentRole::field);
  state->isOnline.set(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The controller is shared by the three cases, so edit mode left on by the previous one is
    // switched off before the new view is built.
    page().isEditing.set(false);
    CommunityDetailView view(locator().findShared<CommunityDetailController>(QStringLiteral("10")));
    view.resize(c.size);
    ASSERT_TRUE(showActive(&view));
    ASSERT_TRUE(waitUntil([&] { return view.bodyShown(); }));
    auto* builders = view.findChild<WatchedListCard*>(QStringLiteral("buildersCard"));
    auto* assignments = view.findChild<WatchedListCard*>(QStringLiteral("assignmentsCard"));
    auto* aliases = view.findChild<WatchedListCard*>(QStringLiteral("aliasesCard"));
    ASSERT_TRUE(waitUntil(
        [&] { return builders->rowCount() == 1 && assignments->rowCount() == 1 && aliases->rowCount() == 2; }));
    if (c.editing) {
      page().toggleEditing();
      // The form and the footer appear some time after the toggle; collecting the controls earlier
      // would miss them.
      ASSERT_TRUE(waitUntil([&] { return view.findChild<QLineEdit*>() && view.footer()->isVisible(); }));
    }
    ASSERT_TRUE(settleLayouts());
    auto* info = view.findChild<QWidget*>(QStringLiteral("infoCard"));
    QList<QWidget*> cards{info, builders, assignments, aliases};
    // Sorts by left edge and then by top, which gives one column after another. Cards at (0, 0),
    // (700, 300) and (700, 0) come out as the first, the third and the second. When the cards are
    // stacked they share a left edge, and height alone decides.
    std::sort(cards.begin(), cards.end(), [](QWidget* a, QWidget* b) {
      const QPoint pa = a->mapToGlobal(QPoint()), pb = b->mapToGlobal(QPoint());
      return std::pair(pa.x(), pa.y()) < std::pair(pb.x(), pb.y());
    });
    const auto placeOf = [&](QWidget* w) {
      // Starts with the footer's number, 5 for four cards. A control that turns out to be in
      // neither the header nor a card keeps it.
      DrawnPlace place{w, static_cast<int>(cards.size()) + 1, QRect(w->mapToGlobal(QPoint()), w->size())};
      // Whatever contains the information card, such as an area that scrolls the cards, is met
      // before the cards themselves.
      if (view.header()->isAncestorOf(w) || w->isAncestorOf(info)) place.part = 0;
      for (int i = 0; i < cards.size(); ++i) {
        if (cards[i]->isAncestorOf(w)) {
          place.part = i + 1;
          place.box.translate(-cards[i]->mapToGlobal(QPoint()));
        }
      }
      return place;
    };
    // Every control a key can reach, in the order it is drawn.
    QList<QWidget*> drawn;
    for (QWidget* w : view.findChildren<QWidget*>()) {
      // A widget with a focus proxy is left out, because focus given to it lands on the proxy,
      // which is listed in its own right. Hidden and disabled controls cannot be reached with Tab.
      if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisible() && w->isEnabled()) drawn << w;
    }
    // A stable sort leaves controls that compare as equal in the order findChildren returned them.
    std::stable_sort(drawn.begin(), drawn.end(),
                     [&](QWidget* a, QWidget* b) { return drawnBefore(placeOf(a), placeOf(b)); });
    const auto names = [](const QList<QWidget*>& widgets) {
      QStringList list;
      // Falls back to the object name, so a control without an accessible name can still be
      // recognised in a failure message.
      for (QWidget* w : widgets) list << (w->accessibleName().isEmpty() ? w->objectName() : w->accessibleName());
      return list.join(QStringLiteral(" | ")).toStdString();
    };
    ASSERT_FALSE(drawn.isEmpty());
    const QList<QWidget*> walked = tabStopsFrom(&view, drawn.first());
    // Compares the names as text rather than the pointers, so a failure prints both orders side by
    // side.
    EXPECT_EQ(names(walked), names(drawn));
  }
}

// "Edit community information" takes the keyboard into the form it opens,
// and Save or Cancel give it back to the edit button: once, straight there
// (a screen reader hears no control on the way), and into view, also from a
// page scrolled down to its footer at 900x700.
TEST_F(CommunityDetailTest, TheEditButtonTakesTheKeyboardIntoTheFormAndBack) {
  struct Case {
    const char* name;
    QSize size;
    // Keys in the form up to the one that ends the edit.
    std::function<void()> reach;
    // Pressed on whichever control reach left focused.
    int endKey;
  };
  const auto tabTo = [](const QString& name) {
    // Gives up after 40 steps without reporting it. If the control was not found, the end key does
    // not finish the edit and the wait for isEditing fails.
    for (int i = 0; i < 40 && QApplication::focusWidget()->accessibleName() != name; ++i) pressKey(Qt::Key_Tab);
  };
  // Saving needs a change, so both saving cases type a letter into the name field first. Enter
  // then saves straight from that field, while the last case tabs to the button. The cases run on
  // one view and one controller, each starting from the values the one before left.
  const Case cases[] = {
      {"Cancel", QSize(1200, 900), [tabTo] { tabTo(QStringLiteral("Cancel Changes")); }, Qt::Key_Space},
      {"Save with Enter", QSize(1200, 900), [] { typeText(QStringLiteral("s")); }, Qt::Key_Return},
      {"Save Changes by Space, scrolled down", QSize(900, 700),
       [tabTo] {
         typeText(QStringLiteral("t"));
         tabTo(QStringLiteral("Save Changes"));
       },
       Qt::Key_Space},
  };
  addOrganisation();
  // Stays in place for both saving cases, which therefore store the name "Oak Hills" whatever was
  // typed.
  service.on("POST", QStringLiteral("/community/update"),
             FakeResponse::json(QByteArray(R"({"success":true,"community":)") +
                                communityJson(10, QStringLiteral("Oak Hills"), QStringLiteral("Austin")) + "}"));
  page();
  state->isOnline.set(true);
  CommunityDetailView view(locator().findShared<CommunityDetailController>(QStringLiteral("10")));
  view.resize(1200, 900);
  ASSERT_TRUE(showActive(&view));
  ASSERT_TRUE(waitUntil([&] { return view.bodyShown(); }));
  auto* edit = view.findChild<QToolButton*>(QStringLiteral("editIcon"));
  ASSERT_TRUE(waitUntil([&] { return edit->isVisible(); }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view.resize(c.size);
    // Waits for the new size and also for the edit button, which has to be visible before it can
    // take focus.
    ASSERT_TRUE(waitUntil([&] { return view.size() == c.size && edit->isVisible(); }));
    edit->setFocus(Qt::TabFocusReason);
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] {
      // Opening the form must put the keyboard in the name field of this very view, without a
      // further key.
      auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
      return field && field->accessibleName() == QStringLiteral("Community Name") && view.isAncestorOf(field);
    })) << describeFocus();
    c.reach();
    // The page scrolled down as far as it goes, the edit button out of view.
    for (auto* area : view.findChildren<QScrollArea*>()) {
      // Only an area that contains the edit button is scrolled, since the aim is to move that
      // button out of view.
      if (area->isVisible() && area->widget() && area->widget()->isAncestorOf(edit)) {
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
      }
    }
    // Created after the form was walked and the page scrolled, so that it records just the moves
    // caused by the end key.
    test::FocusRecorder moves;
    pressKey(c.endKey);
    ASSERT_TRUE(waitUntil([&] { return !page().isEditing.get(); })) << describeFocus();
    EXPECT_TRUE(waitForFocus(edit)) << describeFocus();
    // Focus is checked once when it arrives and again after a pause, because a late update of the
    // page could still take it away.
    test::passAQuietSpell();
    EXPECT_EQ(QApplication::focusWidget(), edit) << describeFocus();
    // Lists stops other than the edit button on the way back; each would be read out by a screen
    // reader.
    EXPECT_THAT(moves.detours(edit), ::testing::IsEmpty());
    EXPECT_THAT(moves.faults(&view), ::testing::IsEmpty());
    // Focus alone is not enough: the page must also have scrolled back, as it was moved to its end
    // above.
    EXPECT_TRUE(test::drawnInView(edit));
  }
}

TEST_F(CommunityDetailTest, AMissingCommunityShowsTheEmptyMessage) {
  // No rows are stored in this test, so community 10 does not exist and the controller has nothing
  // to show.
  page();  // registers the controller the view finds
  CommunityDetailView view(locator().findShared<CommunityDetailController>(QStringLiteral("10")));
  view.show();
  ASSERT_TRUE(waitUntil([&] { return view.findChild<QLabel*>(QStringLiteral("sectionEmptyMessage")) != nullptr; }));
  EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("sectionEmptyMessage"))->text(),
            QStringLiteral("No data is available, please try again later."));
  // Without a community there is no update time, and the footer falls back to the text for a
  // missing stamp.
  EXPECT_EQ(view.footer()->status(), QStringLiteral("Last updated: N/A"));
}

TEST_F(CommunityDetailTest, TotalAndActiveLotsOpenTheLotGridWithOrWithoutCompletedLots) {
  addOrganisation();
  addLot(QStringLiteral("a"), 10, QStringLiteral("1"));
  // The completed lot counts towards the total and not towards the active lots, giving 2 and 1
  // below.
  addLot(QStringLiteral("b"), 10, QStringLiteral("2"), true);
  auto& c = page();
  const auto data = run(c.getCommunityData());
  EXPECT_EQ(data->lotCountTotal, 2);
  EXPECT_EQ(data->lotCountActive, 1);
  c.navigateLotGridForCommunity(true);
  EXPECT_TRUE(state->showCompleted.get());
  EXPECT_EQ(currentPath(), QStringLiteral("/lots"));
  // Called after the first with the flag still true, so the false that follows shows that the
  // argument is written each time and not just switched on.
  c.navigateLotGridForCommunity(false);
  EXPECT_FALSE(state->showCompleted.get());
}

class CommunityDialogsTest : public CommunityPageTest {};

TEST_F(CommunityDialogsTest, AddBuilderSuggestsUnlinkedBuildersOfTheMarketAndShowsRefusals) {
  addOrganisation();
  CommunityAccountAddDialogController c(10, QStringLiteral("Oak Hill"), orgServices());
  const auto suggestions = run(c.searchAccount(QString()));
  // Market 1 has Acme, already linked to the community, and Brick; Dallas Homes belongs to market
  // 2. That leaves Brick alone.
  ASSERT_EQ(suggestions.size(), 1u);
  EXPECT_EQ(suggestions[0].name, QStringLiteral("Brick"));
  EXPECT_FALSE(c.state.enable.get());
  // With no builder selected the save fails on its own and sends nothing, so the disabled button
  // is not the only guard.
  EXPECT_FALSE(run(c.saveCommunityAccount()));
  EXPECT_TRUE(service.requestsTo(QStringLiteral("/community/account/add")).isEmpty());
  c.onSelectedAccountChanged(IdName{101, QStringLiteral("Brick")});
  EXPECT_TRUE(c.state.enable.get());

  // A refusal without a message shows the dialog's own text; the next one carries a message, which
  // is shown instead.
  service.once("POST", QStringLiteral("/community/account/add"), FakeResponse::json(R"({"success":false})"));
  EXPECT_FALSE(run(c.saveCommunityAccount()));
  EXPECT_EQ(c.state.errorText.get(), QStringLiteral("Failed to add builder to community"));
  service.once("POST", QStringLiteral("/community/account/add"),
               FakeResponse::json(R"({"success":false,"message":"Builder is inactive"})"));
  EXPECT_FALSE(run(c.saveCommunityAccount()));
  EXPECT_EQ(c.state.errorText.get(), QStringLiteral("Builder is inactive"));
  service.once("POST", QStringLiteral("/community/account/add"),
               FakeResponse::json(R"({"success":true,"community_account":{"community_account_id":7,"community_id":10,)"
                                  R"("account_id":101,"created_at":"2024-01-01T00:00:00Z","created_by":1,)"
                                  R"("updated_at":"2024-01-01T00:00:00Z","updated_by":1}})"));
  EXPECT_TRUE(run(c.saveCommunityAccount()));
  const auto sent = service.requestsTo(QStringLiteral("/community/account/add")).last();
  // The ids travel in the query of the POST, not in its body.
  EXPECT_EQ(sent.queryValue(QStringLiteral("community_id")), QStringLiteral("10"));
  EXPECT_EQ(sent.queryValue(QStringLiteral("account_id")), QStringLiteral("101"));
  EXPECT_EQ(count(QStringLiteral("CommunityAccount"), QStringLiteral("community_account_id = 7")), 1);
  // The link from the answer, number 7, is now stored, so Brick is no longer suggested and the
  // list is empty.
  EXPECT_TRUE(run(c.searchAccount(QString())).empty());
}

TEST_F(CommunityDialogsTest, RemovalsCountOnlyStatus200) {
  addOrganisation();
  // Written by hand to match the link that addOrganisation stores: link 1 between community 10 and
  // account 100.
  db::CommunityAccountExpanded row{1, 10, 100, QStringLiteral("Oak Hill"), QStringLiteral("Acme")};
  CommunityAccountDeleteDialogController c(row, orgServices());
  // 204 is a success in HTTP, but the dialog takes it as a failure and keeps the stored link.
  service.once("POST", QStringLiteral("/community/account/delete"), FakeResponse::empty(204));
  EXPECT_FALSE(run(c.deleteCommunityAccount()));
  EXPECT_EQ(c.state.errorText.get(), QStringLiteral("Failed to remove builder from community"));
  EXPECT_EQ(count(QStringLiteral("CommunityAccount")), 1);
  // The empty object carries no success flag, so here the status 200 alone lets the row be
  // removed.
  service.once("POST", QStringLiteral("/community/account/delete"), FakeResponse::json("{}"));
  EXPECT_TRUE(run(c.deleteCommunityAccount()));
  EXPECT_EQ(count(QStringLiteral("CommunityAccount")), 0);
}

TEST_F(CommunityDialogsTest, AliasDialogRefusesLeadingBlanksAndLongNamesAndSavesOnce) {
  addOrganisation();
  // The save's answer waits until Enter was pressed again.
  bool answer = false;
  service.on("POST", QStringLiteral("/community/alias/new"),
             FakeResponse::json(R"({"success":true,"community_alias":{"community_alias_id":9,"market_id":1,)"
                                R"("community_id":10,"alias_name":"North","created_at":"2024-01-01T00:00:00Z",)"
                                R"("created_by":1,"updated_at":"2024-01-01T00:00:00Z","updated_by":1}})")
                 .when([&answer] { return answer; }));
  // Started without waiting for it to finish, because the dialog runs until it is closed and the
  // test has to type into it meanwhile.
  spawn(openAliasDialog(std::make_shared<AliasDialogController>(10, std::nullopt, orgServices())));
  QWidget* body = waitForDialogBody(QStringLiteral("createAliasBody"));
  ASSERT_NE(body, nullptr);
  auto* field = body->findChild<QLineEdit*>(QStringLiteral("aliasNameField"));
  BusyButton* save = confirmButtonOf(body);
  // A new alias starts without a name, so there is nothing to save yet.
  EXPECT_FALSE(save->isEnabled());
  // Both blanks are dropped as they are typed, so the field holds five characters and not seven.
  QTest::keyClicks(field, QStringLiteral("  North"));
  EXPECT_EQ(field->text(), QStringLiteral("North"));
  EXPECT_TRUE(save->isEnabled());
  // One character over the limit: of 101, the field keeps 100.
  field->setText(QString(101, QLatin1Char('x')));
  EXPECT_EQ(field->text().size(), 100);
  field->setText(QStringLiteral("North"));
  // Enter twice while the first save runs: one request.
  QTest::keyClick(field, Qt::Key_Return);
  QTest::keyClick(field, Qt::Key_Return);
  // Lets the held answer go. Until now the first save was still waiting, which is what puts the
  // second Enter in the middle of it.
  answer = true;
  ASSERT_TRUE(waitUntil([] { return openDialog() == nullptr; }));
  EXPECT_EQ(service.requestsTo(QStringLiteral("/community/alias/new")).size(), 1);
  EXPECT_EQ(count(QStringLiteral("CommunityAlias"), QStringLiteral("alias_name = 'North'")), 1);
}

TEST_F(CommunityDialogsTest, EditAliasOpensEnabledAndEmptyNameDisablesSave) {
  db::CommunityAliasData alias;
  alias.communityAliasId = 3;
  alias.communityId = 10;
  alias.aliasName = QStringLiteral("West");
  // Given an existing alias, the controller starts with its name and can save at once. Nothing
  // needs to be stored for this, as the alias is passed in.
  auto c = std::make_shared<AliasDialogController>(10, alias, orgServices());
  EXPECT_TRUE(c->state.enable.get());
  c->onAliasNameChanged(QString());
  EXPECT_FALSE(c->state.enable.get());
  // An empty name is refused by the save itself as well as by the disabled button.
  EXPECT_FALSE(run(c->saveAlias()));
  // Set on the controller directly, past the dialog's field. The blanks on both sides reach the
  // request unchanged, as the last check shows.
  c->onAliasNameChanged(QStringLiteral(" West "));
  service.once("POST", QStringLiteral("/community/alias/update"), FakeResponse::json(R"({"success":false})"));
  EXPECT_FALSE(run(c->saveAlias()));
  EXPECT_EQ(c->state.errorText.get(), QStringLiteral("Failed to update alias."));
  EXPECT_EQ(service.last().queryValue(QStringLiteral("alias_name")), QStringLiteral(" West "));
}

TEST_F(CommunityDialogsTest, AssignmentTeamsAreKeyedByTheirAssignmentNotTheirName) {
  db::CommunityAssignmentUserData a{
      1, QStringLiteral("Crew"), 5, QStringLiteral("Ann"), {}, true, AssignmentRole::field, AssignmentType::team, 10};
  // The same team assignment with a second member: a and b share assignment 1 and differ in the
  // user.
  auto b = a;
  b.userId = 6;
  b.fullName = QStringLiteral("Bob");
  auto other = a;
  // Also called "Crew", but with an assignment of its own. Grouping by name would merge it with
  // the first team.
  other.communityAssignmentId = 2;
  other.fullName = QStringLiteral("Cid");
  db::CommunityAssignmentUserData user{
      3, QString(), 7, QStringLiteral(" Dee "), {}, true, AssignmentRole::sales, AssignmentType::user, 10};
  const auto entries = assignmentEntries({a, b, other, user});
  using K = AssignmentEntry::Kind;
  std::vector<K> kinds;
  for (const auto& e : entries) kinds.push_back(e.kind);
  // Assignment 1 gives a heading and two members, assignment 2 a heading and one member, and the
  // single user an entry without a heading: six entries from four rows. The second heading is
  // therefore entry 3.
  EXPECT_EQ(kinds, (std::vector<K>{K::team, K::member, K::member, K::team, K::member, K::user}));
  EXPECT_EQ(entries[3].row.communityAssignmentId, 2);
}

TEST_F(CommunityDialogsTest, AssignUserSendsTheFieldRoleAndATeamTheNoneRole) {
  addOrganisation();
  addUser(201, QStringLiteral("Ann"), QStringLiteral("Lee"));
  // Ann's role within the team is sales, so the role sent for the team further down can be told
  // apart from a member's.
  addTeam(4, QStringLiteral("Crew"), {{201, AssignmentRole::sales}});
  service.on("GET", QStringLiteral("/community/assignment/search/team"),
             FakeResponse::json(R"([{"assigned_entity_id":4,"assignment_type":1,"name":"Crew"}])"));
  service.on("POST", QStringLiteral("/community/assignment/new"), FakeResponse::json(R"({"success":false})"));
  AssignmentDialogController c(10, orgServices());
  // The search is answered by the service, whereas the members asked for below come from the rows
  // addTeam stored.
  const auto hits = run(c.searchAssignmentTeam(QStringLiteral("cr")));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(service.last().queryValue(QStringLiteral("search_text")), QStringLiteral("cr"));
  c.onSelectedAssignmentChanged(AssignmentSearchResultBuilder()
                                    .assignedEntityId(4)
                                    .assignmentType(AssignmentType::team)
                                    .name(QStringLiteral("Crew"))
                                    .build());
  const auto members = run(c.getUsersForSelectedTeam());
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].fullName, QStringLiteral("Ann Lee"));
  EXPECT_FALSE(run(c.saveAssignment()));
  EXPECT_EQ(c.state.errorText.get(), QStringLiteral("Failed to add assignment."));
  const auto sent = service.requestsTo(QStringLiteral("/community/assignment/new")).last();
  // The type is the same 1 the search answer gave for a team. The role is 0, not the member's
  // sales role, since a team's members bring their own.
  EXPECT_EQ(sent.queryValue(QStringLiteral("assignment_type")), QStringLiteral("1"));
  EXPECT_EQ(sent.queryValue(QStringLiteral("assignment_role")), QStringLiteral("0"));
  EXPECT_EQ(sent.queryValue(QStringLiteral("assigned_entity_id")), QStringLiteral("4"));
}

TEST_F(CommunityDialogsTest, NewCommunityNeedsNameMarketAndBuilderAndOpensTheNewPage) {
  addOrganisation();
  NewCommunityDialogController c(std::nullopt, IdName{1, QStringLiteral("Austin")}, true, orgServices());
  // Blanks alone do not count as a name.
  c.onCommunityNameChanged(QStringLiteral("   "));
  EXPECT_FALSE(c.state.enable.get());
  c.onCommunityNameChanged(QStringLiteral(" Pine "));
  // Name and market are there, but the builder is still missing.
  EXPECT_FALSE(c.state.enable.get());
  run(c.onSelectedAccountChanged(100));
  EXPECT_TRUE(c.state.enable.get());
  // Clearing the market also drops the selected builder, so a builder of one market cannot be sent
  // with another. Both must be chosen again before the successful save below.
  c.onSelectedMarketChanged(std::nullopt);
  EXPECT_FALSE(c.selectedAccount.get().has_value());
  EXPECT_FALSE(c.state.enable.get());
  // With market and builder both missing, the message names the market.
  EXPECT_FALSE(run(c.saveCommunity()));
  EXPECT_EQ(c.state.errorText.get(), QStringLiteral("Select a market"));
  c.onSelectedMarketChanged(IdName{1, QStringLiteral("Austin")});
  run(c.onSelectedAccountChanged(100));

  service.once("POST", QStringLiteral("/community/new"), FakeResponse::json(R"({"success":false,"message":""})"));
  // Removes the text of the market check, so that it cannot be taken for the answer to this
  // request. An empty message from the service stays empty and is not replaced by a default text.
  c.state.errorText.set(QString());
  EXPECT_FALSE(run(c.saveCommunity()));
  EXPECT_TRUE(c.state.errorText.get().isEmpty());
  service.once(
      "POST", QStringLiteral("/community/new"),
      FakeResponse::json(QByteArray(R"({"success":true,"community":)") +
                         communityJson(77, QStringLiteral("Pine"), QStringLiteral("Austin")) +
                         R"(,"community_accounts":[{"community_account_id":8,"community_id":77,"account_id":100,)"
                         R"("created_at":"2024-01-01T00:00:00Z","created_by":1,"updated_at":"2024-01-01T00:00:00Z",)"
                         R"("updated_by":1}]})"));
  EXPECT_TRUE(run(c.saveCommunity()));
  const auto body = nlohmann::json::parse(service.last().body.toStdString());
  // The name was typed as " Pine " and is sent without the blanks around it.
  EXPECT_EQ(body["community_name"], "Pine");
  EXPECT_EQ(body["account_ids"], nlohmann::json::array({100}));
  EXPECT_EQ(body["market_id"], 1);
  EXPECT_EQ(count(QStringLiteral("Community"), QStringLiteral("community_id = 77")), 1);
  // The answer brings the builder links along with the community, and both are stored, so the new
  // page has its builder without another request.
  EXPECT_EQ(count(QStringLiteral("CommunityAccount"), QStringLiteral("community_id = 77")), 1);
  EXPECT_EQ(currentPath(), QStringLiteral("/community/detail"));
  // The page opens with the id from the answer, 77, which was not known before the save.
  EXPECT_EQ(currentArgument().toLongLong(), 77);
}

TEST_F(CommunityDialogsTest, DeletingACommunityRemovesItsRowsInOneBatchOnlyAfter200) {
  addOrganisation();
  addAlias(1, 10, QStringLiteral("North"));
  addUser(201, QStringLiteral("Ann"), QStringLiteral("Lee"));
  assign(1, 10, 201, AssignmentType::user, AssignmentRole::field);
  CommunityDeleteDialogController c(10, orgServices());
  service.once("POST", QStringLiteral("/community/delete"), FakeResponse::json("{}", 500));
  EXPECT_FALSE(run(c.deleteCommunity()));
  EXPECT_EQ(c.state.errorText.get(), QStringLiteral("Failed to delete community. Please try again"));
  // After the refused request the local rows are still there; the alias stands for them.
  EXPECT_EQ(count(QStringLiteral("CommunityAlias")), 1);
  service.once("POST", QStringLiteral("/community/delete"), FakeResponse::json("{}"));
  EXPECT_TRUE(run(c.deleteCommunity()));
  EXPECT_TRUE(c.communityDeleted);
  // The rows that refer to the community go with it, so none is left pointing at an id that no
  // longer exists.
  for (const char* table : {"Community", "CommunityAlias", "CommunityAccount", "CommunityAssignment"}) {
    EXPECT_EQ(count(QString::fromUtf8(table), QStringLiteral("community_id = 10")), 0) << table;
  }
  // Nothing stored any more: the dialog closes without a request.
  CommunityDeleteDialogController again(10, orgServices());
  const auto before = service.requestsTo(QStringLiteral("/community/delete")).size();
  EXPECT_TRUE(run(again.deleteCommunity()));
  // The call reports success, which lets the dialog close, while this flag stays false because
  // nothing was deleted. A caller that wants to know about a deletion must read the flag and not
  // the result.
  EXPECT_FALSE(again.communityDeleted);
  EXPECT_EQ(service.requestsTo(QStringLiteral("/community/delete")).size(), before);
}

}  // namespace
}  // namespace veltrix::test

namespace veltrix::test {
namespace {

class PageNamesTest : public CommunityPageTest {};

TEST_F(PageNamesTest, EveryControlOfTheCommunityPagesHasAName) {
  addOrganisation();
  addAlias(1, 10, QStringLiteral("North"));
  CommunitiesView listView(std::make_shared<CommunityController>(orgServices()));
  listView.show();
  ASSERT_TRUE(waitUntil([&] { return listView.grid()->rowCount() == 1; }));
  // Comparing with an empty list, instead of checking a count, makes a failure print the controls
  // that lack a name.
  EXPECT_EQ(controlsWithoutAccessibleName(&listView), QStringList());

  // Registered by hand, as this fixture has no page(); the tag must be the one findShared asks for
  // on the next line.
  auto& detail = locator().emplaceTagged<CommunityDetailController>(QStringLiteral("10"), 10, orgServices());
  CommunityDetailView detailView(locator().findShared<CommunityDetailController>(QStringLiteral("10")));
  detailView.show();
  ASSERT_TRUE(waitUntil([&] { return detailView.bodyShown(); }));
  // Edit mode adds fields and buttons that the reading view does not have, so the names are
  // checked with the form open.
  detail.toggleEditing();
  // A push button inside the information content is the sign that the form has been built; before
  // that the check would pass over its controls.
  ASSERT_TRUE(waitUntil(
      [&] { return detailView.infoContent() && detailView.infoContent()->findChild<QPushButton*>() != nullptr; }));
  ASSERT_TRUE(settleLayouts());
  EXPECT_EQ(controlsWithoutAccessibleName(&detailView), QStringList());
}

}  // namespace
}  // namespace veltrix::test
