// The shared page kit over real parts: the save flow's outcomes, the data
// grid and the watched list card on a database file, the search-and-choose
// field, and the standard dialog frame in a real window.

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTableView>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include "controllers/glyph_codes.h"
#include "model/community_alias_result.h"
#include "support/model_check.h"
#include "support/organisation_fixture.h"
#include "support/test_support.h"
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

struct SaveCase {
  const char* name;
  std::function<ApiResponse<CommunityAliasResult>()> answer;  // throws for a failed call
  RefusalText rule;
  bool saved;
  QString errorText;
};

class SaveFlowTest : public ::testing::TestWithParam<SaveCase> {};

QCoro::Task<bool> saveWith(DialogState& state, std::function<ApiResponse<CommunityAliasResult>()> answer,
                           RefusalText rule, int* stored) {
  auto call = [answer]() -> QCoro::Task<ApiResponse<CommunityAliasResult>> { co_return answer(); };
  auto has = [](const CommunityAliasResult& r) { return r.communityAlias().has_value(); };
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
  const bool saved = test::runTask(saveWith(state, c.answer, c.rule, &stored));
  EXPECT_EQ(saved, c.saved);
  EXPECT_EQ(stored, c.saved ? 1 : 0);
  EXPECT_EQ(state.errorText.get(), c.errorText);
  EXPECT_FALSE(state.saving.get());
}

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
        SaveCase{"SuccessWithoutRecord", [] { return aliasAnswer(true, std::nullopt, false); },
                 RefusalText::messageOrFixed, false, {}},
        SaveCase{"NoBody", [] { return ApiResponse<CommunityAliasResult>{}; }, RefusalText::messageOrFixed, false, {}},
        SaveCase{"CallFailed",
                 []() -> ApiResponse<CommunityAliasResult> { throw std::runtime_error("connection refused"); },
                 RefusalText::messageOrFixed, false, QStringLiteral("Failed to create alias.")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaveFlow, ASecondSaveWhileOneRunsSendsNothing) {
  DialogState state;
  state.saving.set(true);
  int calls = 0;
  auto call = [&calls]() -> QCoro::Task<ApiResponse<CommunityAliasResult>> {
    ++calls;
    co_return aliasAnswer(true, std::nullopt, true);
  };
  auto saving = runSave<CommunityAliasResult>(
      state, QStringLiteral("x"), call, [](const CommunityAliasResult&) { return true; },
      [](const CommunityAliasResult&) -> QCoro::Task<> { co_return; });
  EXPECT_FALSE(test::runTask(std::move(saving)));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(state.saving.get());
}

TEST(SaveFlow, RemovalCountsOnlyStatus200) {
  for (const int status : {200, 204, 500}) {
    DialogState state;
    bool deleted = false;
    auto call = [status]() -> QCoro::Task<ApiResponse<api::JsonValue>> {
      ApiResponse<api::JsonValue> answer;
      answer.http.statusCode = status;
      co_return answer;
    };
    auto removing = runRemoval(state, QStringLiteral("Failed to remove alias from community"), call,
                               [&deleted]() -> QCoro::Task<> {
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
  EXPECT_TRUE(grid.isLoading());
  grid.loadOnce<db::MarketData>(db->getMarketsAssigned(), [](const std::vector<db::MarketData>& markets) {
    std::vector<DataGridRow> rows;
    const std::int64_t counts[] = {10, 9, 100};
    for (std::size_t i = 0; i < markets.size(); ++i) {
      rows.push_back({{{QStringLiteral("name"), markets[i].marketName}, {QStringLiteral("count"), QVariant::fromValue<qlonglong>(counts[i])}},
                      QVariant::fromValue(markets[i].marketId)});
    }
    return rows;
  });
  ASSERT_TRUE(test::waitUntil([&] { return grid.rowCount() == 3; }));
  EXPECT_FALSE(grid.isLoading());
  grid.view()->sortByColumn(1, Qt::AscendingOrder);
  EXPECT_EQ(grid.shownText(0, QStringLiteral("count")), QStringLiteral("9"));
  EXPECT_EQ(grid.shownText(2, QStringLiteral("count")), QStringLiteral("100"));
  QVariant ref;
  QString field;
  QObject::connect(&grid, &DataGrid::cellActivated, [&](const QVariant& r, const QString& f) {
    ref = r;
    field = f;
  });
  grid.activate(0, QStringLiteral("name"));
  EXPECT_EQ(ref.toLongLong(), 2);
  EXPECT_EQ(field, QStringLiteral("name"));
}

TEST_F(KitDbTest, GridShowsTheEmptyMessageWhenTheReadFails) {
  exec(QStringLiteral("DROP TABLE Market"));
  DataGrid grid(marketColumns(), glyphs::markets, QStringLiteral("No data"));
  test::checkModelsBelow(&grid);
  grid.loadOnce<db::MarketData>(db->getMarketsAssigned(), [](const std::vector<db::MarketData>&) {
    return std::vector<DataGridRow>{};
  });
  ASSERT_TRUE(test::waitUntil([&] { return !grid.isLoading(); }));
  EXPECT_TRUE(grid.isEmptyShown());
}

TEST_F(KitDbTest, WatchedCardFollowsItsTableAndShowsEmptyOnFailure) {
  addOrganisation();
  WatchedListCard card(QStringLiteral("Aliases"), nullptr, glyphs::communities, QStringLiteral("No aliases"));
  EXPECT_TRUE(card.isLoading());
  card.watch<db::CommunityAliasData>(db->getCommunityAliasesForId(10), [&card](const std::vector<db::CommunityAliasData>& rows) {
    card.clearRows();
    for (const auto& row : rows) card.addRow(listRow(glyphs::communities, row.aliasName), row.aliasName);
  });
  ASSERT_TRUE(test::waitUntil([&] { return !card.isLoading(); }));
  EXPECT_TRUE(card.isEmptyShown());
  addAlias(1, 10, QStringLiteral("b-name"));
  addAlias(2, 10, QStringLiteral("A-name"));
  ASSERT_TRUE(test::waitUntil([&] { return card.rowCount() == 2; }));
  EXPECT_EQ(card.rowText(0), QStringLiteral("A-name"));
  EXPECT_FALSE(card.isEmptyShown());

  WatchedListCard broken(QStringLiteral("Aliases"), nullptr, glyphs::communities, QStringLiteral("No aliases"));
  exec(QStringLiteral("DROP TABLE CommunityAlias"));
  broken.watch<db::CommunityAliasData>(db->getCommunityAliasesForId(10), [](const std::vector<db::CommunityAliasData>&) {});
  ASSERT_TRUE(test::waitUntil([&] { return !broken.isLoading(); }));
  EXPECT_TRUE(broken.isEmptyShown());
}

class SearchFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(600, 400);
    window.show();
  }
  SearchChooseField* makeField(SearchChooseField::Search search) {
    auto* field = new SearchChooseField(
        QStringLiteral("builders"), QStringLiteral("Search for builder"), glyphs::builders, std::move(search),
        [this](std::optional<Suggestion> s) { chosen.push_back(s); }, &window);
    field->setGeometry(10, 10, 300, 40);
    field->show();
    return field;
  }
  QWidget window;
  std::vector<std::optional<Suggestion>> chosen;
};

TEST_F(SearchFieldTest, ShowsSuggestionsAndTheEmptyAndErrorLines) {
  int calls = 0;
  auto* field = makeField([&calls](QString text) -> QCoro::Task<std::vector<Suggestion>> {
    ++calls;
    if (text == QStringLiteral("boom")) throw std::runtime_error("offline");
    if (text == QStringLiteral("none")) co_return std::vector<Suggestion>{};
    co_return std::vector<Suggestion>{{QStringLiteral("Acme"), 100}, {QStringLiteral("Brightline"), 101}};
  });
  QTest::keyClicks(field->lineEdit(), QStringLiteral("a"));
  ASSERT_TRUE(test::waitUntil([&] { return field->suggestionsShown(); }));
  EXPECT_EQ(field->shownLines(), (QStringList{QStringLiteral("Acme"), QStringLiteral("Brightline")}));
  EXPECT_EQ(calls, 1);

  field->lineEdit()->setText(QStringLiteral("none"));
  field->searchNow();
  ASSERT_TRUE(test::waitUntil([&] { return field->shownLines() == QStringList{QStringLiteral("No builders were found.")}; }));
  field->lineEdit()->setText(QStringLiteral("boom"));
  field->searchNow();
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
  field->lineEdit()->setText(QStringLiteral("ac"));
  field->searchNow();
  ASSERT_TRUE(test::waitUntil([&] { return field->shownLines() == QStringList{QStringLiteral("Acme")}; }));
  field->chooseShown(0);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0]->value.toInt(), 100);
  EXPECT_TRUE(field->lineEdit()->text().isEmpty());

  field->setChoice(QStringLiteral("Acme"));
  EXPECT_FALSE(field->lineEdit()->isEnabled());
  EXPECT_TRUE(field->lineEdit()->placeholderText().isEmpty());
  EXPECT_TRUE(field->chip()->isVisible());
  QTest::mouseClick(field->chipDelete(), Qt::LeftButton);
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_FALSE(chosen[1].has_value());
  field->setChoice(std::nullopt);
  EXPECT_TRUE(field->lineEdit()->isEnabled());
  EXPECT_EQ(field->lineEdit()->placeholderText(), QStringLiteral("Search for builder"));
}

TEST_F(SearchFieldTest, AnAnswerForATextTypedOverIsDropped) {
  // The first search waits until released; its answer arrives after a newer one.
  auto release = std::make_shared<bool>(false);
  auto* field = makeField([release](QString text) -> QCoro::Task<std::vector<Suggestion>> {
    if (text == QStringLiteral("old")) {
      while (!*release) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    }
    co_return std::vector<Suggestion>{{text, 1}};
  });
  field->lineEdit()->setText(QStringLiteral("old"));
  field->searchNow();
  field->lineEdit()->setText(QStringLiteral("new"));
  field->searchNow();
  ASSERT_TRUE(test::waitUntil([&] { return field->shownLines() == QStringList{QStringLiteral("new")}; }));
  *release = true;
  test::spinFor(50ms);
  EXPECT_EQ(field->shownLines(), QStringList{QStringLiteral("new")});
}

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
  dialog.confirm = [&]() -> QCoro::Task<bool> {
    ++confirms;
    if (confirms == 1) {
      state.errorText.set(QStringLiteral("Alias exists"));
      co_return false;
    }
    co_return true;
  };
  QTimer::singleShot(0, [&] {
    BusyButton* confirm = confirmButtonOf(field);
    ASSERT_NE(confirm, nullptr);
    EXPECT_FALSE(confirm->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(confirms, 0);
    state.enable.set(true);
    state.saving.set(true);
    EXPECT_FALSE(confirm->isEnabled());
    EXPECT_TRUE(confirm->isBusy());
    state.saving.set(false);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return confirms == 1; }));
    auto* line = openDialogPanels().last()->findChild<QLabel*>(QStringLiteral("dialogErrorLine"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("Alias exists"));
    EXPECT_FALSE(openDialogPanels().isEmpty());
    QTest::mouseClick(confirm, Qt::LeftButton);
  });
  test::runTask(showStandardDialog(dialog, state));
  EXPECT_EQ(confirms, 2);
  EXPECT_TRUE(openDialogPanels().isEmpty());
}

}  // namespace
}  // namespace veltrix
