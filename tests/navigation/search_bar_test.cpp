// The search bar over a real database file: terms to rows, the suggestion
// box and its panels, highlighting, and the page a chosen hit opens.

#include "navigation/search_bar.h"

#include <QAbstractButton>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>

#include "controllers/navigation_controller.h"
#include "controllers/navigation_service.h"
#include "core/service_locator.h"
#include "navigation/route_table.h"
#include "support/app_db_fixture.h"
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
  ASSERT_EQ(bar->suggestions()->count(), 2);
  // Each line's mark shows its kind's colour inside the styled box.
  const QImage shot = window->grab().toImage();
  const auto marks = bar->box()->findChildren<QWidget*>(QStringLiteral("searchTypeMark"));
  ASSERT_EQ(marks.size(), 2);
  const QPoint inMark = marks[0]->mapTo(window.get(), QPoint(1, marks[0]->height() / 2));
  EXPECT_EQ(shot.pixelColor(inMark * shot.devicePixelRatio()), QColor::fromRgba(0xFF976BA9));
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
  auto slowFirst = std::make_unique<SearchTypeAhead>(
      [&calls, &answered](QString query) -> QCoro::Task<std::vector<db::SearchResult>> {
        const int call = ++calls;
        if (call == 1) {
          auto pause = QCoro::sleepFor(400ms);
          co_await std::move(pause);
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
  // The first answer arrives last and must not replace the second.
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
  ASSERT_EQ(bar->suggestions()->count(), 1);
  // The click lands where the window would deliver it: on whatever widget
  // lies under the pointer inside the suggestion.
  const QRect row = bar->suggestions()->visualItemRect(bar->suggestions()->item(0));
  const QPoint inWindow =
      bar->suggestions()->viewport()->mapTo(window.get(), row.center() + QPoint(-row.width() / 4, 0));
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
  // Screen readers read each row.
  EXPECT_FALSE(bar->suggestions()->accessibleName().isEmpty());
  EXPECT_TRUE(bar->suggestions()->item(0)->data(Qt::AccessibleTextRole).toString().contains(QStringLiteral("Oak")));
  QTest::keyClick(bar->field(), Qt::Key_Escape);
  EXPECT_FALSE(bar->box()->isVisible());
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

  const QString html = highlightedHtml(QStringLiteral("<b>Oak</b> Ridge"), QStringLiteral("ridge"), Qt::black);
  EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;Oak&lt;/b&gt; ")));
  EXPECT_TRUE(html.contains(QStringLiteral("font-weight:700")));
  EXPECT_TRUE(html.contains(QStringLiteral(">Ridge</span>")));
}

}  // namespace
}  // namespace veltrix
