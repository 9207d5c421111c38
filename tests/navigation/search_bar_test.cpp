// The search bar over a real database file: terms to rows, the suggestion
// box and its panels, highlighting, and the page a chosen hit opens.

#include "navigation/search_bar.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <qcoro/qcorofuture.h>

#include "controllers/navigation_controller.h"
#include "controllers/navigation_service.h"
#include "core/service_locator.h"
#include "navigation/route_table.h"
#include "navigation/search_suggestion_delegate.h"
#include "support/accessibility_check.h"
#include "support/app_db_fixture.h"
#include "support/layout_check.h"
#include "support/user_input.h"
#include "widgets/screen.h"
#include "widgets/theme.h"

namespace veltrix {
namespace {

using namespace std::chrono_literals;

class SearchBarTest : public db::testing::AppDbTest {
 protected:
  void SetUp() override {
    AppDbTest::SetUp();
    GlobalTheme::setThemeMode(ThemeMode::dark);
    GlobalTheme::applyToApplication();
    addOrganisation();
    addMarket(3, QStringLiteral("Houston"), false);
    addCommunity(30, 3, QStringLiteral("Oak Far"));
    addAccount(101, 1, QStringLiteral("Oakwood Homes"));
    auto a = lot(QStringLiteral("L-A"), 10, 100, QStringLiteral("0012-3"));
    a.lotNumeric = std::optional<std::int64_t>(12);
    a.identifierMethod = IdentifierMethod::lotBlock;
    a.jobAddress = std::optional<QString>(QStringLiteral("12 Elm Street"));
    a.buyerName = std::optional<QString>(QStringLiteral("Smith"));
    addLot(a);
    addLot(lot(QStringLiteral("L-FAR"), 30, 100, QStringLiteral("Oak 12")));
    locator().add<db::AppDb>(std::shared_ptr<db::AppDb>(db.get(), [](db::AppDb*) {}));
    controller = &locator().emplace<NavigationController>();
    navigation = &locator().emplace<NavigationService>(QStringLiteral("/lots"), makeRouteTable({}));
    window = std::make_unique<QWidget>();
    window->resize(1200, 700);
    bar = new SearchTypeAhead({}, window.get());
    bar->setGeometry(100, 10, 500, 36);
    window->show();
  }
  void TearDown() override {
    window.reset();
    locator().clear();
    AppDbTest::TearDown();
  }
  void typeQuery(const QString& text) {
    bar->field()->setText(text);
    // The box may still show the answer to the previous query: wait for this one's.
    ASSERT_TRUE(test::waitUntil(
        [&] { return bar->lastQuery() == text && bar->isAnswered() && bar->box() && bar->box()->isVisible(); }));
  }
  int shownRows() const { return bar->suggestions()->model()->rowCount(); }
  QModelIndex row(int at) const { return bar->suggestions()->model()->index(at, 0); }
  // Where the row's kind mark is drawn, in the window.
  QPoint markOf(int at) const {
    const QRect line = bar->suggestions()->visualRect(row(at));
    return bar->suggestions()->viewport()->mapTo(window.get(), QPoint(line.left() + 1, line.center().y()));
  }
  QStringList hits() const {
    QStringList out;
    for (const auto& r : bar->results()) {
      out << QStringLiteral("%1:%2")
                 .arg(r.resultType)
                 .arg(r.entityIdExternal.value_or(QString::number(r.entityId.value_or(0))));
    }
    return out;
  }

  NavigationController* controller = nullptr;
  NavigationService* navigation = nullptr;
  std::unique_ptr<QWidget> window;
  SearchTypeAhead* bar = nullptr;
};

TEST_F(SearchBarTest, WordsOfTheQueryFindLotsCommunitiesAndBuildersOfAssignedMarkets) {
  EXPECT_TRUE(run(getSearchResults(QStringLiteral("   "))).empty());
  typeQuery(QStringLiteral("oak"));
  EXPECT_EQ(hits(), (QStringList{QStringLiteral("2:10"), QStringLiteral("3:101")}));
  ASSERT_EQ(shownRows(), 2);
  // Each line's mark shows its kind's colour inside the styled box.
  const QImage shot = window->grab().toImage();
  EXPECT_EQ(shot.pixelColor(markOf(0) * shot.devicePixelRatio()), QColor::fromRgba(0xFF976BA9));
  EXPECT_EQ(shot.pixelColor(markOf(1) * shot.devicePixelRatio()), QColor::fromRgba(0xFF2DA280));
  typeQuery(QStringLiteral("12 ELM"));
  EXPECT_EQ(hits(), QStringList{QStringLiteral("1:L-A")});
  typeQuery(QStringLiteral("12 oak hill smith x"));
  EXPECT_EQ(hits(), QStringList{QStringLiteral("1:L-A")});  // the fifth word is ignored
}

TEST_F(SearchBarTest, EmptyAndFailingSearchesShowTheirPanels) {
  typeQuery(QStringLiteral("zzz"));
  EXPECT_TRUE(bar->showsNoResults());
  EXPECT_NE(bar->box()->findChild<QLabel*>(), nullptr);

  auto failing = std::make_unique<SearchTypeAhead>(
      [](QString) -> QCoro::Task<std::vector<db::SearchResult>> {
        throw std::runtime_error("database gone");
        co_return std::vector<db::SearchResult>{};
      },
      window.get());
  bar = failing.get();
  typeQuery(QStringLiteral("oak"));
  EXPECT_TRUE(bar->showsError());
  // The field stays usable: a new word searches again.
  bar->field()->clear();
  EXPECT_FALSE(bar->box()->isVisible());
}

TEST_F(SearchBarTest, AnAnswerToAnEarlierQueryIsDropped) {
  int calls = 0;
  int answered = 0;
  // The first answer comes once the second is shown.
  test::Gate firstAnswer;
  auto slowFirst = std::make_unique<SearchTypeAhead>(
      [&calls, &answered, &firstAnswer](QString query) -> QCoro::Task<std::vector<db::SearchResult>> {
        const int call = ++calls;
        if (call == 1) {
          QFuture<void> open = firstAnswer.opened();
          co_await std::move(open);
        }
        db::SearchResult hit;
        hit.resultType = 2;
        hit.entityId = call;
        hit.title = query;
        ++answered;
        co_return std::vector<db::SearchResult>{hit};
      },
      window.get());
  bar = slowFirst.get();
  bar->field()->setText(QStringLiteral("first"));
  ASSERT_TRUE(test::waitUntil([&] { return calls == 1; }));
  typeQuery(QStringLiteral("second"));
  ASSERT_TRUE(test::waitUntil([&] { return answered == 1; }));
  // The first answer arrives last and must not replace the second.
  firstAnswer.open();
  ASSERT_TRUE(test::waitUntil([&] { return answered == 2; }));
  QCoreApplication::processEvents();
  ASSERT_EQ(bar->results().size(), 1u);
  EXPECT_EQ(bar->results().front().title, QStringLiteral("second"));
}

TEST_F(SearchBarTest, ChoosingAHitOpensItsPage) {
  controller->isSearchOpen.set(true);
  typeQuery(QStringLiteral("12 elm"));
  bar->choose(0);
  EXPECT_FALSE(controller->isSearchOpen.get());
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/lots/detail"));
  EXPECT_EQ(navigation->currentEntry()->arguments.toString(), QStringLiteral("L-A"));
  EXPECT_FALSE(bar->box()->isVisible());

  typeQuery(QStringLiteral("oakwood"));
  QTest::keyClick(bar->field(), Qt::Key_Down);
  QTest::keyClick(bar->field(), Qt::Key_Return);
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/accounts/detail"));
  EXPECT_EQ(navigation->currentEntry()->arguments.toLongLong(), 101);

  typeQuery(QStringLiteral("hill"));
  bar->choose(0);
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/community/detail"));
  EXPECT_EQ(navigation->currentEntry()->arguments.toLongLong(), 10);
}

TEST_F(SearchBarTest, ASingleClickOnASuggestionOpensIt) {
  typeQuery(QStringLiteral("oakwood"));
  ASSERT_EQ(shownRows(), 1);
  // The click lands where the window would deliver it: on whatever widget
  // lies under the pointer inside the suggestion.
  const QRect line = bar->suggestions()->visualRect(row(0));
  const QPoint inWindow =
      bar->suggestions()->viewport()->mapTo(window.get(), line.center() + QPoint(-line.width() / 4, 0));
  QWidget* target = window->childAt(inWindow);
  ASSERT_NE(target, nullptr);
  QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window.get(), inWindow));
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/accounts/detail"));
  EXPECT_FALSE(bar->box()->isVisible());
}

TEST_F(SearchBarTest, TheSuggestionsFollowTheFieldAndEscClosesThem) {
  typeQuery(QStringLiteral("oak"));
  bar->setGeometry(300, 20, 400, 36);
  const QPoint below = bar->field()->mapTo(window.get(), QPoint(0, bar->field()->height()));
  EXPECT_EQ(bar->box()->geometry().topLeft(), below);
  EXPECT_EQ(bar->box()->width(), bar->field()->width());
  window->resize(900, 600);
  EXPECT_EQ(bar->box()->geometry().topLeft(), bar->field()->mapTo(window.get(), QPoint(0, bar->field()->height())));
  // Screen readers read the list and each row by name.
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(bar->suggestions());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Search suggestions"));
  QStringList rows;
  for (int i = 0; i < list->childCount(); ++i) {
    if (QAccessibleInterface* child = list->child(i); child && child->role() != QAccessible::ScrollBar) {
      rows << child->text(QAccessible::Name);
    }
  }
  EXPECT_EQ(rows.filter(QStringLiteral("Oak")).size(), 2) << rows.join(u'|').toStdString();
  QTest::keyClick(bar->field(), Qt::Key_Escape);
  EXPECT_FALSE(bar->box()->isVisible());
}

// A long answer shows in the list without a widget per suggestion; the keys
// typed meanwhile all stay in the field, and Down and Enter choose from it.
TEST_F(SearchBarTest, ALongAnswerShowsAtOnceAndTheKeysChooseFromIt) {
  constexpr int kLots = 400;
  for (int i = 0; i < kLots; ++i) {
    const QString kind = i % 2 ? QStringLiteral("Cedar") : QStringLiteral("Birch");
    addLot(lot(QStringLiteral("L-E%1").arg(i), 10, 100, QStringLiteral("Elm %1 %2").arg(kind).arg(i)));
  }
  ASSERT_TRUE(test::showActive(window.get()));
  bar->field()->setFocus();
  ASSERT_TRUE(test::waitForFocus(bar->field()));
  test::typeText(QStringLiteral("elm"));
  EXPECT_EQ(bar->field()->text(), QStringLiteral("elm"));
  ASSERT_TRUE(test::waitUntil([&] { return bar->isAnswered() && bar->box() && bar->box()->isVisible(); }));
  ASSERT_GE(shownRows(), kLots);
  EXPECT_LT(bar->box()->findChildren<QWidget*>().size(), 20) << "a widget per suggestion";
  EXPECT_LE(bar->box()->height(), 401);
  // More keys while the list is up go on into the field and search again.
  test::typeText(QStringLiteral(" birch"));
  EXPECT_EQ(bar->field()->text(), QStringLiteral("elm birch"));
  EXPECT_TRUE(bar->field()->hasFocus());
  ASSERT_TRUE(test::waitUntil([&] { return bar->lastQuery() == QStringLiteral("elm birch") && bar->isAnswered(); }));
  ASSERT_GE(shownRows(), 2);
  ASSERT_LT(shownRows(), kLots);
  test::pressKey(Qt::Key_Down);
  test::pressKey(Qt::Key_Down);
  EXPECT_EQ(bar->suggestions()->currentIndex().row(), 1);
  const QString second = *bar->results()[1].entityIdExternal;
  test::pressKey(Qt::Key_Return);
  EXPECT_FALSE(bar->box()->isVisible());
  EXPECT_EQ(navigation->currentPath(), QStringLiteral("/lots/detail"));
  EXPECT_EQ(navigation->currentEntry()->arguments.toString(), second);
}

// The rows draw in the colours of the look shown: a lot's mark in its
// primary colour, the divider below each row, on the box's background.
TEST_F(SearchBarTest, TheRowsDrawInTheLookShown) {
  for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    SCOPED_TRACE(mode == ThemeMode::light ? "light" : "dark");
    GlobalTheme::setThemeMode(mode);
    GlobalTheme::applyToApplication();
    typeQuery(mode == ThemeMode::light ? QStringLiteral("12 elm") : QStringLiteral("elm street"));
    ASSERT_EQ(shownRows(), 1);
    // As the user sees it: the box and its rows laid out (a list lays its
    // rows out a turn after they arrive).
    ASSERT_TRUE(test::settleLayouts());
    const QImage shot = window->grab().toImage();
    EXPECT_EQ(shot.pixelColor(markOf(0) * shot.devicePixelRatio()), GlobalTheme::theme().primaryColor);
    const QRect line = bar->suggestions()->visualRect(row(0));
    const QPoint divider =
        bar->suggestions()->viewport()->mapTo(window.get(), QPoint(line.center().x(), line.bottom()));
    const QPoint above = divider - QPoint(0, 2);
    EXPECT_NE(shot.pixelColor(divider * shot.devicePixelRatio()), shot.pixelColor(above * shot.devicePixelRatio()));
  }
}

// What a bar draws in colours of its own: its icons' images (in no
// particular order) and its placeholder's colour.
struct BarLook {
  QList<QByteArray> icons;
  QRgb placeholder = 0;
};

BarLook lookOf(SearchBar& bar) {
  BarLook look;
  for (auto* button : bar.findChildren<QAbstractButton*>()) {
    if (button->icon().isNull()) continue;
    const QImage image = button->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    look.icons.append(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
  }
  std::sort(look.icons.begin(), look.icons.end());
  look.placeholder = bar.typeAhead()->field()->palette().color(QPalette::PlaceholderText).rgba();
  return look;
}

void switchLook(ThemeMode mode) {
  GlobalTheme::setThemeMode(mode);
  GlobalTheme::applyToApplication();
}

// A bar open while the look changes draws its search icon, its placeholder
// and, on a phone, its close button as a bar built in the new look does.
TEST_F(SearchBarTest, TheBarFollowsASwitchOfLook) {
  struct SizeCase {
    const char* name;
    QSize window;
    int icons;
  };
  const SizeCase cases[] = {{"desktop", {1200, 700}, 1}, {"phone", {400, 800}, 2}};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    window->resize(c.window);
    setRootWindow(window.get());
    switchLook(ThemeMode::dark);
    SearchBar open({}, window.get());
    const BarLook dark = lookOf(open);
    switchLook(ThemeMode::light);
    QApplication::processEvents();
    const BarLook switched = lookOf(open);
    SearchBar fresh({}, window.get());
    const BarLook light = lookOf(fresh);
    switchLook(ThemeMode::dark);
    setRootWindow(nullptr);
    EXPECT_EQ(light.icons.size(), c.icons);
    EXPECT_TRUE(dark.icons != light.icons) << "the looks draw the same icons: the check could not tell";
    EXPECT_NE(dark.placeholder, light.placeholder);
    EXPECT_TRUE(switched.icons == light.icons) << "an icon kept the look it was drawn in";
    EXPECT_EQ(switched.placeholder, light.placeholder);
  }
}

TEST(SearchBarParts, WidthsMarksAndHighlightedText) {
  EXPECT_EQ(searchBarWidth(599), 599);
  EXPECT_EQ(searchBarWidth(600), 500);
  EXPECT_EQ(searchBarWidth(1600), 600);
  db::SearchResult hit;
  hit.resultType = 2;
  EXPECT_EQ(getTypeColor(hit), QColor::fromRgba(0xFF976BA9));
  hit.resultType = 3;
  EXPECT_EQ(getTypeColor(hit), QColor::fromRgba(0xFF2DA280));
  hit.resultType = 1;
  EXPECT_EQ(getTypeColor(hit), GlobalTheme::theme().primaryColor);

  // Text is drawn as typed, markup included; the matched word bold in the match colour.
  const QList<StyledSpan> spans = styledSpans(QStringLiteral("<b>Oak</b> Ridge"), QStringLiteral("ridge"), Qt::black);
  EXPECT_EQ(spans, (QList<StyledSpan>{{QStringLiteral("<b>Oak</b> "), QColor(Qt::black), false},
                                      {QStringLiteral("Ridge"), GlobalTheme::searchMatchColor, true}}));
}

}  // namespace
}  // namespace veltrix
