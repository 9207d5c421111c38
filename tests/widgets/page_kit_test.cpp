// The shared page kit over real parts: the save flow's outcomes, the data
// grid and the watched list card on a database file, the search-and-choose
// field, and the standard dialog frame in a real window.

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <qcoro/qcorofuture.h>

#include <memory>

#include "controllers/glyph_codes.h"
#include "model/community_alias_result.h"
#include "support/model_check.h"
#include "support/organisation_fixture.h"
#include "support/test_support.h"
#include "support/user_input.h"
#include "widgets/accessible_interfaces.h"
#include "widgets/data_grid.h"
#include "widgets/dialog_flow.h"
#include "widgets/screen.h"
#include "widgets/search_choose_field.h"
#include "widgets/small_controls.h"
#include "widgets/veltrix_dialog.h"
#include "widgets/watched_list_card.h"

namespace veltrix {
namespace {

using namespace std::chrono_literals;
using api::ApiResponse;

// Builds an answer with HTTP status 200 in every case, so a refusal shows in the body's success
// flag and not in the status. A missing message stays unset, which is not the same as an empty
// one, and the two are told apart in the cases below.
ApiResponse<CommunityAliasResult> aliasAnswer(bool success, std::optional<QString> message, bool withAlias) {
  CommunityAliasResultBuilder b;
  b.success(success);
  if (message) b.message(*message);
  if (withAlias) {
    b.communityAlias(CommunityAliasBuilder()
                         .communityAliasId(5)
                         .marketId(1)
                         .communityId(10)
                         .aliasName(QStringLiteral("North"))
                         .createdAt(Timestamp::utc({2024, 1, 1}))
                         .createdBy(1)
                         .updatedAt(Timestamp::utc({2024, 1, 1}))
                         .updatedBy(1)
                         .build());
  }
  ApiResponse<CommunityAliasResult> answer;
  answer.data = b.build();
  answer.http.statusCode = 200;
  return answer;
}

// One outcome of a save: the answer the call gives, which rule picks the text for a refusal, and
// what must be left in the dialog's state afterwards.
struct SaveCase {
  const char* name;
  std::function<ApiResponse<CommunityAliasResult>()> answer;  // throws for a failed call
  // messageOrFixed falls back to the fixed text when the answer has no message; messageAsSent
  // shows what came, even when that is empty.
  RefusalText rule;
  bool saved;
  // The error text expected once the save has ended; empty means that no line is shown.
  QString errorText;
};

class SaveFlowTest : public ::testing::TestWithParam<SaveCase> {};

// Runs the save with the three functions as locals of this coroutine. A lambda's captures live in
// the lambda and not in the coroutine it starts, so they have to outlast the save; this frame does
// so because it awaits the result before it ends.
QCoro::Task<bool> saveWith(DialogState& state, std::function<ApiResponse<CommunityAliasResult>()> answer,
                           RefusalText rule, int* stored) {
  // The answer is made inside the coroutine, so a case that throws does so where the save awaits
  // the call, as a failed request would, and not while the task is being built.
  auto call = [answer]() -> QCoro::Task<ApiResponse<CommunityAliasResult>> { co_return answer(); };
  auto has = [](const CommunityAliasResult& r) { return r.communityAlias().has_value(); };
  // Counts instead of writing anything; the test then sees whether the store step ran, and how
  // often.
  auto store = [stored](const CommunityAliasResult&) -> QCoro::Task<> {
    ++*stored;
    co_return;
  };
  auto saving = runSave<CommunityAliasResult>(state, QStringLiteral("Failed to create alias."), call, has, store, rule);
  co_return co_await std::move(saving);
}

TEST_P(SaveFlowTest, EndsAsTheAnswerSays) {
  const SaveCase& c = GetParam();
  DialogState state;
  int stored = 0;
  // Drives the coroutine to its end, so the state read below is final.
  const bool saved = test::runTask(saveWith(state, c.answer, c.rule, &stored));
  EXPECT_EQ(saved, c.saved);
  // The store step runs exactly once for a saved answer and not at all for any other outcome.
  EXPECT_EQ(stored, c.saved ? 1 : 0);
  EXPECT_EQ(state.errorText.get(), c.errorText);
  // The flag is cleared on every way out, the throwing call included; a flag left set would keep
  // the dialog busy and block the next save.
  EXPECT_FALSE(state.saving.get());
}

// Two cases end unsaved and without any error text: success with no record in it, and an answer
// with no body. A thrown error does not show its own words; "connection refused" becomes the fixed
// text.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, SaveFlowTest,
    ::testing::Values(
        SaveCase{"Stored", [] { return aliasAnswer(true, std::nullopt, true); }, RefusalText::messageOrFixed, true, {}},
        SaveCase{"RefusedWithMessage", [] { return aliasAnswer(false, QStringLiteral("Alias exists"), false); },
                 RefusalText::messageOrFixed, false, QStringLiteral("Alias exists")},
        SaveCase{"RefusedWithoutMessage", [] { return aliasAnswer(false, std::nullopt, false); },
                 RefusalText::messageOrFixed, false, QStringLiteral("Failed to create alias.")},
        SaveCase{"RefusedWithEmptyMessageAsSent", [] { return aliasAnswer(false, QString(), false); },
                 RefusalText::messageAsSent, false, QString()},
        SaveCase{"SuccessWithoutRecord",
                 [] { return aliasAnswer(true, std::nullopt, false); },
                 RefusalText::messageOrFixed,
                 false,
                 {}},
        SaveCase{"NoBody", [] { return ApiResponse<CommunityAliasResult>{}; }, RefusalText::messageOrFixed, false, {}},
        SaveCase{"CallFailed",
                 []() -> ApiResponse<CommunityAliasResult> { throw std::runtime_error("connection refused"); },
                 RefusalText::messageOrFixed, false, QStringLiteral("Failed to create alias.")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaveFlow, ASecondSaveWhileOneRunsSendsNothing) {
  DialogState state;
  // Stands in for a first save that is still running.
  state.saving.set(true);
  int calls = 0;
  auto call = [&calls]() -> QCoro::Task<ApiResponse<CommunityAliasResult>> {
    ++calls;
    co_return aliasAnswer(true, std::nullopt, true);
  };
  auto saving = runSave<CommunityAliasResult>(
      state, QStringLiteral("x"), call, [](const CommunityAliasResult&) { return true; },
      [](const CommunityAliasResult&) -> QCoro::Task<> { co_return; });
  // The second save gives up before its call. It also leaves the flag set, since that belongs to
  // the save still running; clearing it would let a third one through.
  EXPECT_FALSE(test::runTask(std::move(saving)));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(state.saving.get());
}

TEST(SaveFlow, RemovalCountsOnlyStatus200) {
  // 204 is a success in HTTP, but here it counts as a failed removal, just like 500.
  for (const int status : {200, 204, 500}) {
    DialogState state;
    bool deleted = false;
    auto call = [status]() -> QCoro::Task<ApiResponse<api::JsonValue>> {
      ApiResponse<api::JsonValue> answer;
      answer.http.statusCode = status;
      co_return answer;
    };
    // The last function is the step that follows a removal. It may run for status 200 alone, since
    // it would drop a local record that the server still has.
    auto removing =
        runRemoval(state, QStringLiteral("Failed to remove alias from community"), call, [&deleted]() -> QCoro::Task<> {
          deleted = true;
          co_return;
        });
    const bool done = test::runTask(std::move(removing));
    EXPECT_EQ(done, status == 200) << status;
    EXPECT_EQ(deleted, status == 200) << status;
    EXPECT_EQ(state.errorText.get().isEmpty(), status == 200) << status;
  }
}

class KitDbTest : public db::testing::OrganisationTest {};

// The second column is declared as a number, and that is what the sorting check below depends on;
// the first column takes the default kind.
std::vector<DataGridColumn> marketColumns() {
  return {{QStringLiteral("name"), QStringLiteral("Name")},
          {QStringLiteral("count"), QStringLiteral("Count"), DataGridKind::number}};
}

TEST_F(KitDbTest, GridShowsLoadingThenRowsSortedByNumberAndReportsClicks) {
  addMarket(1, QStringLiteral("Austin"));
  addMarket(2, QStringLiteral("Dallas"));
  addMarket(3, QStringLiteral("Houston"));
  DataGrid grid(marketColumns(), glyphs::markets, QStringLiteral("No data"));
  test::checkModelsBelow(&grid);
  // A new grid is loading from the start, before any read has been handed to it.
  EXPECT_TRUE(grid.isLoading());
  // The grid waits for the read and passes the records to this function, which turns them into
  // rows: cell values keyed by column name, and a reference that comes back when a cell is
  // activated.
  grid.loadOnce<db::MarketData>(db->getMarketsAssigned(), [](const std::vector<db::MarketData>& markets) {
    std::vector<DataGridRow> rows;
    // Paired with the markets by position, so Austin gets 10, Dallas 9 and Houston 100. The array
    // has three entries and the loop does not check for more, so a fourth market needs a fourth
    // count.
    const std::int64_t counts[] = {10, 9, 100};
    for (std::size_t i = 0; i < markets.size(); ++i) {
      rows.push_back({{{QStringLiteral("name"), markets[i].marketName},
                       {QStringLiteral("count"), QVariant::fromValue<qlonglong>(counts[i])}},
                      QVariant::fromValue(markets[i].marketId)});
    }
    return rows;
  });
  ASSERT_TRUE(test::waitUntil([&] { return grid.rowCount() == 3; }));
  EXPECT_FALSE(grid.isLoading());
  // Sorted as numbers the counts read 9, 10, 100; sorted as text they would read 10, 100, 9. The
  // first and the last shown row together tell the two apart.
  grid.view()->sortByColumn(1, Qt::AscendingOrder);
  EXPECT_EQ(grid.shownText(0, QStringLiteral("count")), QStringLiteral("9"));
  EXPECT_EQ(grid.shownText(2, QStringLiteral("count")), QStringLiteral("100"));
  QVariant ref;
  QString field;
  QObject::connect(&grid, &DataGrid::cellActivated, [&](const QVariant& r, const QString& f) {
    ref = r;
    field = f;
  });
  // The row number is the one shown after sorting. Row 0 is now Dallas, so the reference is 2; a
  // grid that used the order of loading would report Austin's 1.
  grid.activate(0, QStringLiteral("name"));
  EXPECT_EQ(ref.toLongLong(), 2);
  EXPECT_EQ(field, QStringLiteral("name"));
}

TEST_F(KitDbTest, GridShowsTheEmptyMessageWhenTheReadFails) {
  // The table goes before the read is made, so the read fails for real in the database rather than
  // through a stub.
  exec(QStringLiteral("DROP TABLE Market"));
  DataGrid grid(marketColumns(), glyphs::markets, QStringLiteral("No data"));
  test::checkModelsBelow(&grid);
  grid.loadOnce<db::MarketData>(db->getMarketsAssigned(),
                                [](const std::vector<db::MarketData>&) { return std::vector<DataGridRow>{}; });
  // A failed read must end the loading state too, or the grid would show its progress for good.
  ASSERT_TRUE(test::waitUntil([&] { return !grid.isLoading(); }));
  EXPECT_TRUE(grid.isEmptyShown());
}

// Tab passes over a grid that shows no table (loading, or its read
// failed) instead of stopping before it; once the rows show, Tab enters
// the table, and a grid given the focus while loading hands it to them.
TEST(DataGridKeys, TabPassesAGridWithoutItsTableAndEntersItOnceItShows) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* before = new QPushButton(QStringLiteral("Before"), &window);
  auto* grid = new DataGrid(marketColumns(), glyphs::markets, QStringLiteral("No data"), &window);
  auto* after = new QPushButton(QStringLiteral("After"), &window);
  // The grid stands between the two buttons, and the layout follows the order in which the widgets
  // were made, so Tab from the first button would meet the grid next.
  for (QWidget* part : std::initializer_list<QWidget*>{before, grid, after}) column->addWidget(part);
  ASSERT_TRUE(test::showActive(&window));
  const std::vector<DataGridRow> rows = {{{{QStringLiteral("name"), QStringLiteral("Austin")}}, 1}};
  // The first step does nothing because a new grid is already loading. The second moves the same
  // grid on to the failed state, so the order of the two matters.
  const std::vector<std::pair<const char*, std::function<void()>>> shows = {{"loading", [] {}},
                                                                            {"failed", [grid] { grid->showError(); }}};
  for (const auto& [name, show] : shows) {
    SCOPED_TRACE(name);
    show();
    before->setFocus(Qt::TabFocusReason);
    test::pressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after) << test::describeFocus();
  }
  // The table is not there yet, so the grid itself takes the focus. When the rows arrive it passes
  // the focus to the table, and a user who was waiting there need not press Tab again.
  grid->setFocus(Qt::OtherFocusReason);
  grid->setRows(rows);
  EXPECT_EQ(QApplication::focusWidget(), grid->view()) << test::describeFocus();
  before->setFocus(Qt::TabFocusReason);
  test::pressKey(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), grid->view()) << test::describeFocus();
  // One more Tab leaves the table for the next button. It must not step from cell to cell, which
  // would hold the keyboard inside the grid.
  test::pressKey(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), after) << test::describeFocus();
}

TEST_F(KitDbTest, WatchedCardFollowsItsTableAndShowsEmptyOnFailure) {
  addOrganisation();
  WatchedListCard card(QStringLiteral("Aliases"), nullptr, glyphs::communities, QStringLiteral("No aliases"));
  EXPECT_TRUE(card.isLoading());
  // The function runs again each time the watched rows change, so it clears the card first;
  // without that, a second delivery would add the rows again below the old ones.
  card.watch<db::CommunityAliasData>(db->getCommunityAliasesForId(10),
                                     [&card](const std::vector<db::CommunityAliasData>& rows) {
                                       card.clearRows();
                                       for (const auto& row : rows)
                                         card.addRow(listRow(glyphs::communities, row.aliasName), row.aliasName);
                                     });
  ASSERT_TRUE(test::waitUntil([&] { return !card.isLoading(); }));
  // A read that succeeds with no rows shows the empty line, the same as a failed read does further
  // down.
  EXPECT_TRUE(card.isEmptyShown());
  // Added in the reverse of their name order, so "A-name" in the first row shows that the rows
  // come sorted by name and not by id or by time of adding.
  addAlias(1, 10, QStringLiteral("b-name"));
  addAlias(2, 10, QStringLiteral("A-name"));
  ASSERT_TRUE(test::waitUntil([&] { return card.rowCount() == 2; }));
  EXPECT_EQ(card.rowText(0), QStringLiteral("A-name"));
  EXPECT_FALSE(card.isEmptyShown());

  // A fresh card, so its first read is the one that fails and no earlier rows can hide the result.
  WatchedListCard broken(QStringLiteral("Aliases"), nullptr, glyphs::communities, QStringLiteral("No aliases"));
  exec(QStringLiteral("DROP TABLE CommunityAlias"));
  broken.watch<db::CommunityAliasData>(db->getCommunityAliasesForId(10),
                                       [](const std::vector<db::CommunityAliasData>&) {});
  ASSERT_TRUE(test::waitUntil([&] { return !broken.isLoading(); }));
  EXPECT_TRUE(broken.isEmptyShown());
}

// A row too narrow for its name and a trailing text cut with "…" shows a
// part of each, and both whole once it is wide again.
TEST(ListRowView, ANarrowRowKeepsAPartOfItsNameAndOfItsTrailingText) {
  auto* email = new ElidingLabel(QStringLiteral("halvarez@example.com"));
  // The row has no parent here, so the test owns it and has to delete it; the labels inside go
  // with it.
  std::unique_ptr<QWidget> row(listRow(glyphs::user, QStringLiteral("Hector Alvarez"), {email}));
  auto* name = row->findChild<ElidingLabel*>(QStringLiteral("rowText"));
  ASSERT_NE(name, nullptr);
  // The row's preferred width plus some slack, so both texts fit whole. Half of that is the narrow
  // case.
  const int wide = row->sizeHint().width() + 40;
  row->show();
  for (const int width : {wide, wide / 2, wide}) {
    row->resize(width, 40);
    // Places the children now, so that the widths read next belong to this size and not to the one
    // before.
    row->layout()->activate();
    // Two letters and the "…" are the least that still counts as a part of a text. The same
    // measure is used for the name and for the email.
    const int least = name->fontMetrics().horizontalAdvance(QStringLiteral("He…"));
    EXPECT_GE(name->width(), least) << width << " px row: " << name->text().toStdString();
    EXPECT_GE(email->width(), least) << width << " px row: " << email->text().toStdString();
    // Both texts are whole at the wide width, and at half of it at least one is cut. Going back to
    // wide last shows that the cut is taken back.
    EXPECT_EQ(name->text() == name->wholeText() && email->text() == email->wholeText(), width == wide)
        << width << " px row: " << name->text().toStdString() << ", " << email->text().toStdString();
  }
}

// Holds one window for the fields and a record of what they report. The keys go to whatever has
// the focus, as a user's would, so the window must be active before a test begins.
class SearchFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(600, 400);
    ASSERT_TRUE(test::showActive(&window));
  }
  // A field whose owner shows what is chosen, as the pages do.
  SearchChooseField* makeField(SearchChooseField::Search search, int top = 10) {
    // The callback needs the field, but it is handed over before the constructor has returned the
    // pointer. The shared cell is filled right after and is read when a choice is made, which
    // comes later.
    auto field = std::make_shared<SearchChooseField*>(nullptr);
    *field = new SearchChooseField(
        QStringLiteral("builders"), QStringLiteral("Search for builder"), glyphs::builders, std::move(search),
        [this, field](std::optional<Suggestion> s) {
          // Records first, then shows the choice in the field. The field leaves the showing to its
          // owner, so without the setChoice call it would report a choice and display none.
          chosen.push_back(s);
          (*field)->setChoice(s ? std::optional<QString>(s->name) : std::nullopt);
        },
        &window);
    (*field)->setGeometry(10, top, 300, 40);
    (*field)->show();
    return *field;
  }
  // Types over the field's text, as a user selects it all and types.
  static void typeOver(const QString& text) {
    // Replaces the whole text through the keyboard, so the field sees the same changes as from a
    // user and not a text set from code.
    test::pressKey(Qt::Key_A, Qt::ControlModifier);
    test::typeText(text);
  }
  QWidget window;
  // What the fields have reported, in order; an entry without a value means that a choice was
  // removed.
  std::vector<std::optional<Suggestion>> chosen;
};

TEST_F(SearchFieldTest, ShowsSuggestionsAndTheEmptyAndErrorLines) {
  QStringList searched;
  // The text chooses the outcome: "boom" fails, "none" finds nothing, and anything else finds two
  // builders.
  auto* field = makeField([&searched](QString text) -> QCoro::Task<std::vector<Suggestion>> {
    searched << text;
    if (text == QStringLiteral("boom")) throw std::runtime_error("offline");
    if (text == QStringLiteral("none")) co_return std::vector<Suggestion>{};
    co_return std::vector<Suggestion>{{QStringLiteral("Acme"), 100}, {QStringLiteral("Brightline"), 101}};
  });
  test::clickOn(field->lineEdit());
  test::typeText(QStringLiteral("a"));
  // The list can be up for an earlier text, so the last search is checked too. With no search made
  // yet the index is -1, for which value() gives an empty string instead of failing.
  ASSERT_TRUE(test::waitUntil([&] { return field->suggestionsShown() && searched.value(searched.size() - 1) == "a"; }));
  EXPECT_EQ(field->shownLines(), (QStringList{QStringLiteral("Acme"), QStringLiteral("Brightline")}));

  typeOver(QStringLiteral("none"));
  ASSERT_TRUE(
      test::waitUntil([&] { return field->shownLines() == QStringList{QStringLiteral("No builders were found.")}; }));
  // Keys typed without a pause make one search, for the whole word.
  EXPECT_FALSE(searched.contains(QStringLiteral("non")));
  // The exception from the search does not leave the field; it turns into one line in the list, in
  // place of the suggestions.
  typeOver(QStringLiteral("boom"));
  ASSERT_TRUE(test::waitUntil([&] {
    return field->shownLines().size() == 1 && field->shownLines()[0].startsWith(QStringLiteral("An error occured"));
  }));
  EXPECT_EQ(field->shownLines()[0],
            QStringLiteral("An error occured while searching for builders.\nPlease try again later."));
}

TEST_F(SearchFieldTest, ChoosingEmptiesTheTextAndTheChoiceDisablesTheField) {
  auto* field = makeField([](QString) -> QCoro::Task<std::vector<Suggestion>> {
    co_return std::vector<Suggestion>{{QStringLiteral("Acme"), 100}};
  });
  test::clickOn(field->lineEdit());
  test::typeText(QStringLiteral("ac"));
  // The keys below choose from the shown list, so they wait until it is there. Keys that come
  // earlier have a test of their own further down.
  ASSERT_TRUE(test::waitUntil(
      [&] { return field->suggestionsShown() && field->shownLines() == QStringList{QStringLiteral("Acme")}; }));
  // Down moves to the first line, and Return takes the line that is marked.
  test::pressKey(Qt::Key_Down);
  test::pressKey(Qt::Key_Return);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0]->value.toInt(), 100);
  // Waited for, because the text may be cleared a little after the choice has been reported.
  EXPECT_TRUE(test::waitUntil([&] { return field->lineEdit()->text().isEmpty(); }));
  // One field holds one choice: while it has one, nothing can be typed, and the placeholder goes
  // so that it does not show behind the chip.
  EXPECT_FALSE(field->lineEdit()->isEnabled());
  EXPECT_TRUE(field->lineEdit()->placeholderText().isEmpty());
  EXPECT_TRUE(field->chip()->isVisible());
  // With no input after it, the focus stays in the field, on the chip's button, which removes the choice.
  EXPECT_EQ(QApplication::focusWidget(), field->chipDelete()) << test::describeFocus();

  // Removing reports an empty choice to the owner, whose setChoice then enables the field again
  // and brings the placeholder back.
  test::clickOn(field->chipDelete());
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_FALSE(chosen[1].has_value());
  EXPECT_TRUE(field->lineEdit()->isEnabled());
  EXPECT_EQ(field->lineEdit()->placeholderText(), QStringLiteral("Search for builder"));
}

// A choice too long for the field is cut with "…" in a chip that keeps
// clear of the field's search glyph: its × is never drawn over it.
TEST_F(SearchFieldTest, ALongChoiceIsCutClearOfTheSearchGlyph) {
  const QString name = QStringLiteral("Acme Homes of the Hill Country and the Long River Valley Builders Guild");
  auto* field = makeField([name](QString) -> QCoro::Task<std::vector<Suggestion>> {
    co_return std::vector<Suggestion>{{name, 100}};
  });
  test::clickOn(field->lineEdit());
  test::typeText(QStringLiteral("ac"));
  ASSERT_TRUE(test::waitUntil([&] { return field->suggestionsShown(); }));
  test::pressKey(Qt::Key_Down);
  test::pressKey(Qt::Key_Return);
  ASSERT_TRUE(test::waitUntil([&] { return field->chip()->isVisible(); }));
  auto* label = field->chip()->findChild<ElidingLabel*>();
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->text().endsWith(QStringLiteral("…"))) << label->text().toStdString();
  EXPECT_EQ(label->wholeText(), name);
  // The chip and the glyph have different parents, so both are mapped to the window before their
  // rectangles are compared.
  const QRect chip(field->chip()->mapTo(&window, QPoint(0, 0)), field->chip()->size());
  // Within this test the local name covers the glyphs namespace, so an icon code cannot be named
  // after this line.
  int glyphs = 0;
  // A line edit shows its actions as tool buttons inside itself, so the search glyph is found
  // among them; hidden ones take no room on the screen and are passed over.
  for (QToolButton* glyph : field->lineEdit()->findChildren<QToolButton*>()) {
    if (!glyph->isVisible()) continue;
    ++glyphs;
    EXPECT_FALSE(chip.intersects(QRect(glyph->mapTo(&window, QPoint(0, 0)), glyph->size())));
  }
  // Without this count the loop would pass just as well if the field had no glyph to keep clear
  // of.
  EXPECT_EQ(glyphs, 1) << "the field shows its search glyph";
}

// Removing a choice by key leaves the user in that field, with its own
// list; the focus never passes through the next field, whose list would
// open with nobody asking and take the next keys.
TEST_F(SearchFieldTest, RemovingAChoiceByKeyKeepsTheFocusInItsField) {
  // Makes a search that notes its texts in the given list. The list comes as a pointer and is
  // captured by value; a reference to the parameter would be dead by the time the field searches.
  const auto answer = [](QStringList* searched) {
    return [searched](QString text) -> QCoro::Task<std::vector<Suggestion>> {
      searched->append(text);
      co_return std::vector<Suggestion>{{QStringLiteral("Acme"), 100}};
    };
  };
  QStringList firstSearched;
  QStringList nextSearched;
  auto* first = makeField(answer(&firstSearched), 10);
  // The fields are 40 px high, so one at 10 ends at 50 and the next, at 60, does not overlap it.
  auto* next = makeField(answer(&nextSearched), 60);
  // Set from code, as an owner does for a stored value. This reports nothing, so the single entry
  // expected below comes from the removal.
  first->setChoice(QStringLiteral("Acme"));
  first->chipDelete()->setFocus(Qt::TabFocusReason);

  test::pressKey(Qt::Key_Space);
  ASSERT_EQ(chosen.size(), 1u);
  // The button that had the focus goes away with the chip. The line edit has to be enabled again
  // and take the focus itself, or Qt would move it on to the next field.
  EXPECT_EQ(QApplication::focusWidget(), first->lineEdit()) << test::describeFocus();
  ASSERT_TRUE(test::waitUntil([&] { return first->suggestionsShown(); }));
  EXPECT_FALSE(next->suggestionsShown());
  // A field that got the focus even briefly would have searched, so an empty record shows that it
  // was never passed through.
  EXPECT_TRUE(nextSearched.isEmpty());
  test::typeText(QStringLiteral("Ac"));
  EXPECT_EQ(first->lineEdit()->text(), QStringLiteral("Ac"));
  EXPECT_TRUE(next->lineEdit()->text().isEmpty());
}

// The builders found for `text` once `open` has finished. What it reads
// after waiting is in its own frame: a lambda's captures go with the field
// that holds the lambda, and a wait that outlives its test would read them
// after that.
QCoro::Task<std::vector<Suggestion>> answerOnceOpen(QString text, QFuture<void> open) {
  co_await std::move(open);
  if (text == QStringLiteral("none")) co_return std::vector<Suggestion>{};
  co_return std::vector<Suggestion>{{QStringLiteral("Acme"), 100}, {QStringLiteral("Brightline"), 101}};
}

// A user who knows the list types the word, Down and Enter in one go, before
// the list has shown (the pause after typing and a slow answer); the keys
// pick the line they would have picked had the list been there.
TEST_F(SearchFieldTest, DownAndEnterTypedBeforeTheListShowsChooseWhenItComes) {
  // The answer comes once the keys are in, however long typing them took.
  auto answering = std::make_unique<test::Gate>();
  // Captures the holder and not the gate, so a search waits on whichever gate is current when it
  // starts; the loop puts in a new one for each case.
  const auto slowAnswer = [&answering](QString text) { return answerOnceOpen(std::move(text), answering->opened()); };
  // Each case in a field of its own: the keys, and what they choose.
  const std::vector<std::pair<std::vector<int>, std::optional<QString>>> cases = {
      {{Qt::Key_Down, Qt::Key_Return}, QStringLiteral("Acme")},
      {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, QStringLiteral("Brightline")},
      {{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, QStringLiteral("Brightline")},
      {{Qt::Key_Up, Qt::Key_Return}, QStringLiteral("Brightline")},
      // Enter alone picks no line, and is not passed on while the answer is awaited.
      {{Qt::Key_Return}, std::nullopt},
  };
  // Steps of 50 keep the 40 px high fields apart. Five cases and the last field reach down to 300,
  // inside the window's height of 400.
  int top = 10;
  for (const auto& [keys, expected] : cases) {
    chosen.clear();
    auto* field = makeField(slowAnswer, top);
    top += 50;
    test::clickOn(field->lineEdit());
    test::typeText(QStringLiteral("ac"));
    // The gate is still closed, so no answer can have come and the field has to remember these
    // keys. With two lines in the answer a third Down stays on the last one, and Up from no line
    // goes to the last.
    for (const int key : keys) test::pressKey(key);
    answering->open();
    // The answer either chooses at once or shows the list.
    ASSERT_TRUE(test::waitUntil([&] { return !chosen.empty() || field->suggestionsShown(); })) << test::describeFocus();
    // Replaced once this case's search has been answered. An open gate would let the next answer
    // through before its keys are in.
    answering = std::make_unique<test::Gate>();
    const std::optional<QString> name = chosen.empty() ? std::nullopt : std::optional(chosen[0]->name);
    EXPECT_EQ(name, expected) << keys.size();
    // Closes the list that Enter alone leaves open, so that it cannot take the keys meant for the
    // next field.
    test::pressKey(Qt::Key_Escape);
  }

  // With nothing found, the keys choose nothing and the empty line shows.
  chosen.clear();
  auto* field = makeField(slowAnswer, top);
  test::clickOn(field->lineEdit());
  test::typeText(QStringLiteral("none"));
  test::pressKey(Qt::Key_Down);
  test::pressKey(Qt::Key_Return);
  answering->open();
  // Here the list shows its one line of text, and the remembered Down and Enter must not take that
  // line for a suggestion.
  ASSERT_TRUE(test::waitUntil([&] { return field->suggestionsShown(); }));
  EXPECT_EQ(field->shownLines(), QStringList{QStringLiteral("No builders were found.")});
  EXPECT_TRUE(chosen.empty());
}

// The node of that role and name below `parent`, nullptr when none.
QAccessibleInterface* nodeBelow(QAccessibleInterface* parent, QAccessible::Role role, const QString& name) {
  // Goes depth first and returns the first match. A null parent ends the loop at once, so a failed
  // lookup can be passed straight in, and children without an interface are skipped.
  for (int i = 0; parent && i < parent->childCount(); ++i) {
    QAccessibleInterface* child = parent->child(i);
    if (!child) continue;
    if (child->role() == role && child->text(QAccessible::Name) == name) return child;
    if (QAccessibleInterface* found = nodeBelow(child, role, name)) return found;
  }
  return nullptr;
}

// A screen reader walks the window's tree, where a popup window of its own
// is not: the shown list hangs under its field, with its lines.
TEST_F(SearchFieldTest, TheShownListIsInTheWindowsAccessibilityTree) {
  // Called before any interface is asked for, since Qt keeps the one it has made for a widget and
  // a factory installed later would not be used for it.
  installAccessibleInterfaces();
  auto* field = makeField([](QString) -> QCoro::Task<std::vector<Suggestion>> {
    co_return std::vector<Suggestion>{{QStringLiteral("Acme"), 100}, {QStringLiteral("Brightline"), 101}};
  });
  test::clickOn(field->lineEdit());
  test::typeText(QStringLiteral("a"));
  ASSERT_TRUE(test::waitUntil([&] { return field->suggestionsShown(); }));
  // The local name hides the fixture's window, even within its own initializer, hence the this->
  // in front.
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&this->window);
  QAccessibleInterface* list = nodeBelow(window, QAccessible::List, QStringLiteral("builders"));
  ASSERT_NE(list, nullptr);
  EXPECT_NE(nodeBelow(list, QAccessible::ListItem, QStringLiteral("Brightline")), nullptr);
  test::pressKey(Qt::Key_Escape);
  ASSERT_TRUE(test::waitUntil([&] { return !field->suggestionsShown(); }));
  // Closing takes the list out of the tree again, so a screen reader does not find lines that are
  // no longer on the screen.
  EXPECT_EQ(nodeBelow(window, QAccessible::List, QStringLiteral("builders")), nullptr);
}

// The answer to `text` once `open` has finished, counted.
QCoro::Task<std::vector<Suggestion>> answerOnceReleased(QString text, QFuture<void> open,
                                                        std::shared_ptr<int> answered) {
  co_await std::move(open);
  // Counted after the wait, so the number tells how many answers have come and not how many were
  // asked for. The counter is shared, so it stays valid for a search that ends after the test.
  ++*answered;
  co_return std::vector<Suggestion>{{text, 1}};
}

TEST_F(SearchFieldTest, AnAnswerForATextTypedOverIsDropped) {
  // The first search waits until released; its answer arrives after a newer one.
  test::Gate release;
  auto answered = std::make_shared<int>(0);
  QStringList searched;
  // A plain function that starts a coroutine and returns its task: the captures are read before
  // any waiting, and what is needed later goes along as arguments.
  auto* field = makeField([&release, answered, &searched](QString text) {
    searched << text;
    return answerOnceReleased(text, text == QStringLiteral("old") ? release.opened() : QtFuture::makeReadyFuture(),
                              answered);
  });
  test::clickOn(field->lineEdit());
  test::typeText(QStringLiteral("old"));
  // The first search has to be under way before the text changes. Typed over too soon, the two
  // texts would make one search and there would be no old answer to drop.
  ASSERT_TRUE(test::waitUntil([&] { return searched.contains(QStringLiteral("old")); }));
  typeOver(QStringLiteral("new"));
  ASSERT_TRUE(test::waitUntil([&] { return field->shownLines() == QStringList{QStringLiteral("new")}; }));
  // The old answer comes now, after the new one is already on show. Without a check on the text it
  // was made for, it would replace the newer lines.
  release.open();
  // The old answer has come and been dropped before the test ends, whatever the load.
  ASSERT_TRUE(test::waitUntil([&] { return *answered == 2; }));
  EXPECT_EQ(field->shownLines(), QStringList{QStringLiteral("new")});
}

// Gives the dialogs a root window to open over. The registration is cleared in TearDown, before
// the window, a member, is destroyed.
class StandardDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(1000, 700);
    window.show();
    setRootWindow(&window);
  }
  void TearDown() override { setRootWindow(nullptr); }
  QWidget window;
};

TEST_F(StandardDialogTest, EnterConfirmsOnceEnabledAndARefusalKeepsItOpenWithTheLine) {
  DialogState state;
  int confirms = 0;
  auto* field = new QLineEdit;
  StandardDialog dialog;
  dialog.title = QStringLiteral("Create Alias");
  dialog.body = field;
  // Refuses the first time and accepts the second. A refusal sets the error text itself and
  // returns false, which leaves the dialog open; true closes it.
  dialog.confirm = [&]() -> QCoro::Task<bool> {
    ++confirms;
    if (confirms == 1) {
      state.errorText.set(QStringLiteral("Alias exists"));
      co_return false;
    }
    co_return true;
  };
  // Showing the dialog does not return until it closes, so the user's part is queued first and
  // runs from the event loop once the dialog is up.
  QTimer::singleShot(0, [&] {
    BusyButton* confirm = confirmButtonOf(field);
    ASSERT_NE(confirm, nullptr);
    EXPECT_FALSE(confirm->isEnabled());
    // Enter goes the same way as the button, so it must do nothing while the button is disabled.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(confirms, 0);
    state.enable.set(true);
    // A running save disables the button even though enable is true, and shows it as busy;
    // otherwise a second press could send the same save again.
    state.saving.set(true);
    EXPECT_FALSE(confirm->isEnabled());
    EXPECT_TRUE(confirm->isBusy());
    state.saving.set(false);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return confirms == 1; }));
    // The last panel is the one opened most recently. The refusal's text must show there while the
    // panel is still open.
    auto* line = openDialogPanels().last()->findChild<QLabel*>(QStringLiteral("dialogErrorLine"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("Alias exists"));
    EXPECT_FALSE(openDialogPanels().isEmpty());
    // The second confirm returns true, which closes the dialog and lets the call below finish.
    QTest::mouseClick(confirm, Qt::LeftButton);
  });
  test::runTask(showStandardDialog(dialog, state));
  // One refused and one accepted; the Enter pressed while the button was disabled added nothing.
  EXPECT_EQ(confirms, 2);
  EXPECT_TRUE(openDialogPanels().isEmpty());
}

}  // namespace
}  // namespace veltrix
