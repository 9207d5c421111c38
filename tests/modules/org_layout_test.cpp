// The organisation pages at a desktop, a tablet and a phone width: which
// arrangement each body uses, and that every card stands in it and can be
// scrolled into view, on a real database and the stand-in service.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "community_fixture.h"
#include "controllers/auth_service.h"
#include "controllers/local_state.h"
#include "core/service_locator.h"
#include "modules/builder/account_detail_controller.h"
#include "modules/builder/account_detail_view.h"
#include "modules/community/community_detail_controller.h"
#include "modules/community/community_detail_view.h"
#include "modules/division/division_detail_controller.h"
#include "modules/division/division_market_section.h"
#include "modules/division/division_view.h"
#include "modules/market/market_controller.h"
#include "modules/market/market_view.h"
#include "modules/teams/teams_controller.h"
#include "modules/teams/teams_view.h"
#include "modules/users/users_controller.h"
#include "modules/users/users_view.h"
#include "support/layout_check.h"
#include "support/look_probes.h"
#include "support/reach_check.h"
#include "widgets/card_section.h"
#include "widgets/detail_body.h"
#include "widgets/screen.h"
#include "widgets/style_sheet.h"
#include "widgets/theme.h"
#include "widgets/watched_list_card.h"

namespace veltrix::test {
namespace {

constexpr int kLayoutHeight = 700;

const QByteArray kUserConfig = R"({"user":{"user_id":201,"user_type":1,"username":"gkim","email":"g@example.com",
  "first_name":"Grace","last_name":"Kim","is_enabled":true},
  "divisions":[{"division_id":5,"division_name":"Division 5","default_identifier_method":1,
    "lot_grid_config":{"columns":[]},"default_lot_pad_length":0,"status_overdue_days":14,
    "enable_email_note_self":false,"created_at":"2024-01-01T00:00:00Z","created_by":1,
    "updated_at":"2024-01-01T00:00:00Z","updated_by":1,"user_division_id":5,"querying_user_removable":true}],
  "markets":[],"roles":[3]})";

// One page: how to make it, when it is ready, its body, the cards every
// arrangement shows and those only the wide or only the narrow one shows.
struct PageCase {
  const char* name;
  std::function<QWidget*()> make;
  std::function<bool(QWidget*)> ready;
  QStringList cards;
  QStringList wideOnly;
  QStringList narrowOnly;
};

class OrgLayoutTest : public CommunityPageTest {
 protected:
  void SetUp() override {
    CommunityPageTest::SetUp();
    addOrganisation();
    addDivision(1, 4, 100);
    addDivision(5, 4, 100);
    addUser(201, QStringLiteral("Grace"), QStringLiteral("Kim"));
    addTeam(1, QStringLiteral("Framing"), {{201, AssignmentRole::field}});
    auth->roles.set({UserRole::globalAdmin});
    state->isOnline.set(true);
    service.on("GET", QStringLiteral("/user/config"), FakeResponse::json(kUserConfig));
    column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
  }
  void TearDown() override {
    locator().remove<CommunityDetailController>(QStringLiteral("10"));
    locator().remove<AccountDetailController>(QStringLiteral("100"));
    GlobalTheme::setThemeMode(ThemeMode::dark);
    GlobalTheme::applyToApplication();
    CommunityPageTest::TearDown();
  }

  // The window at the width, laid out.
  void resizeTo(int width) {
    window.resize(width, kLayoutHeight);
    QApplication::processEvents();
  }

  // Whether the card can be brought into view: by choosing its tab within a
  // wide body, or by scrolling the narrow list to it.
  static bool reachable(DetailBody* body, QWidget* card) {
    for (QWidget* page = card; page && page != body; page = page->parentWidget()) {
      auto* tabs = page->parentWidget() ? qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget()) : nullptr;
      if (tabs && tabs->indexOf(page) >= 0) tabs->setCurrentWidget(page);
    }
    if (!card->isVisible()) return false;
    if (!body->isWide()) body->narrowScroll()->ensureWidgetVisible(card, 0, 0);
    QApplication::processEvents();
    return !card->visibleRegion().isEmpty();
  }

  // Whether the scroll area's layouts have caught up with the widget: it and
  // each widget holding it within its parent, and the scroll range matching
  // the content. Rows given to a list resize it at once; each enclosing
  // layout follows on a later turn of the event loop, and a loaded machine
  // may check in between.
  static bool laidOut(QScrollArea* scroll, QWidget* widget) {
    QWidget* content = scroll->widget();
    if (!content || !content->isAncestorOf(widget)) return false;
    for (QWidget* w = widget; w != content; w = w->parentWidget()) {
      if (w->y() + w->height() > w->parentWidget()->height()) return false;
    }
    const int range = std::max(0, content->height() - scroll->viewport()->height());
    return scroll->verticalScrollBar()->maximum() == range;
  }

  std::vector<PageCase> pages();

  QVBoxLayout* column = nullptr;
};

template <typename View>
View* as(QWidget* page) {
  return static_cast<View*>(page);
}

std::vector<PageCase> OrgLayoutTest::pages() {
  return {
      {"community",
       [this] {
         locator().emplaceTagged<CommunityDetailController>(QStringLiteral("10"), 10, orgServices());
         return new CommunityDetailView(locator().findShared<CommunityDetailController>(QStringLiteral("10")));
       },
       [](QWidget* page) { return as<CommunityDetailView>(page)->bodyShown(); },
       {"infoCard", "buildersCard", "assignmentsCard", "aliasesCard"},
       {},
       // A community without lots offers deletion in the list on small screens.
       {"deleteCommunityWideButton"}},
      {"builder",
       [this] {
         auto c = std::make_shared<AccountDetailController>(100, orgServices());
         locator().add<AccountDetailController>(c, QStringLiteral("100"));
         return new AccountDetailView(c);
       },
       [](QWidget* page) { return as<AccountDetailView>(page)->bodyShown(); },
       {"builderInfoCard", "builderCommunitiesCard", "builderDivisionsCard"},
       {},
       {}},
      {"division",
       [this] { return new DivisionView(std::make_shared<DivisionDetailController>(orgServices())); },
       [](QWidget* page) { return as<DivisionView>(page)->columnConfig() != nullptr; },
       {"divisionListCard", "divisionMarketSection", "lotGridColumnTab"},
       // No tabs, configuration header or "Triggers" on narrow windows.
       {"divisionTabs", "divisionConfigurationCard", "triggersButton"},
       {}},
      {"market",
       [this] { return new MarketView(std::make_shared<MarketController>(orgServices())); },
       [](QWidget* page) { return as<MarketView>(page)->list()->rowCount() > 0; },
       {"marketsCard"},
       {},
       {}},
      {"users",
       [this] {
         auto c = std::make_shared<UsersController>();
         auto* view = new UsersView(c);
         EXPECT_TRUE(waitUntil([&] { return view->shownUsers().size() == 1; }));
         run(c->selectUser(view->shownUsers().front()));
         return view;
       },
       [](QWidget* page) { return page->findChild<QWidget*>(QStringLiteral("userMarketsCard")) != nullptr; },
       {"userList", "userCard", "userDivisionsCard", "userMarketsCard"},
       {},
       {}},
      {"teams",
       [] {
         auto c = std::make_shared<TeamsController>();
         auto* view = new TeamsView(c);
         EXPECT_TRUE(waitUntil([&] { return view->shownTeams().size() == 1; }));
         c->selectTeam(view->shownTeams().front());
         return view;
       },
       [](QWidget* page) { return as<TeamsView>(page)->memberList() != nullptr; },
       {"teamList", "teamDetailCard", "memberList"},
       {},
       {}},
  };
}

TEST_F(OrgLayoutTest, EveryPageShowsEveryCardAtDesktopTabletAndPhoneWidths) {
  const std::pair<int, ResponsiveLayout> widths[] = {
      {1200, ResponsiveLayout::desktop}, {800, ResponsiveLayout::tablet}, {400, ResponsiveLayout::mobile}};
  for (const PageCase& c : pages()) {
    SCOPED_TRACE(c.name);
    resizeTo(1200);
    QWidget* page = c.make();
    column->addWidget(page);
    ASSERT_TRUE(waitUntil([&] { return c.ready(page); }));
    auto* body = page->findChild<DetailBody*>();
    ASSERT_NE(body, nullptr);
    for (const auto& [width, layout] : widths) {
      SCOPED_TRACE(width);
      resizeTo(width);
      ASSERT_EQ(window.width(), width) << "the page holds the window wider";
      // The cards of a new selection may come a turn later.
      ASSERT_TRUE(waitUntil([&] { return c.ready(page); }));
      EXPECT_EQ(body->currentLayout(), layout);
      const bool wide = layout == ResponsiveLayout::desktop;
      EXPECT_EQ(body->narrowScroll()->isVisible(), !wide);
      for (const QString& name : c.cards) {
        auto* card = page->findChild<QWidget*>(name);
        ASSERT_NE(card, nullptr) << name.toStdString();
        EXPECT_TRUE(reachable(body, card)) << name.toStdString();
      }
      for (const QString& name : c.wideOnly) {
        auto* widget = page->findChild<QWidget*>(name);
        ASSERT_NE(widget, nullptr) << name.toStdString();
        EXPECT_EQ(reachable(body, widget), wide) << name.toStdString();
      }
      for (const QString& name : c.narrowOnly) {
        auto* widget = page->findChild<QWidget*>(name);
        ASSERT_NE(widget, nullptr) << name.toStdString();
        // Only phone-sized windows (shorter side at most 480) have them.
        EXPECT_EQ(reachable(body, widget), Screen::isPhone()) << name.toStdString();
      }
      // Narrow arrangements read top to bottom in the cards' order.
      if (!wide) {
        int previous = -1;
        for (const QString& name : c.cards) {
          const int top = page->findChild<QWidget*>(name)->mapTo(body->narrowScroll()->widget(), QPoint(0, 0)).y();
          if (name != QStringLiteral("builderCommunitiesCard")) EXPECT_GT(top, previous) << name.toStdString();
          previous = top;
        }
      }
    }
    delete page;
  }
}

TEST_F(OrgLayoutTest, TheDivisionTabsComeBackWithTheirPagesOnAWideWindow) {
  auto* view = new DivisionView(std::make_shared<DivisionDetailController>(orgServices()));
  column->addWidget(view);
  ASSERT_TRUE(waitUntil([&] { return view->columnConfig() != nullptr; }));
  for (const int width : {800, 1200, 400, 1100}) {
    resizeTo(width);
    const bool wide = view->body()->isWide();
    EXPECT_EQ(view->tabs()->count(), wide ? 2 : 0) << width;
    if (wide) {
      EXPECT_EQ(view->tabs()->widget(0), static_cast<QWidget*>(view->general())) << width;
      EXPECT_EQ(view->tabs()->tabText(1), QStringLiteral("Lot Grid Column")) << width;
      // The tab left open hides the other page, which the narrow list shows again.
      view->tabs()->setCurrentIndex(1);
    } else {
      EXPECT_TRUE(view->general()->isVisible()) << width;
      EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("lotGridColumnTab"))->isVisible()) << width;
    }
  }
  delete view;
}

// On a wide window the builder's Communities card grows to its rows once
// they arrive: no scroll bar over a few rows with empty card below.
TEST_F(OrgLayoutTest, TheBuilderCommunitiesCardShowsEveryRowOnAWideWindow) {
  for (std::int64_t id = 11; id < 14; ++id) addCommunity(id, QStringLiteral("Community %1").arg(id), 100);
  window.resize(1440, 900);
  auto c = std::make_shared<AccountDetailController>(100, orgServices());
  locator().add<AccountDetailController>(c, QStringLiteral("100"));
  auto* page = new AccountDetailView(c);
  column->addWidget(page);
  WatchedListCard* communities = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    communities = page->findChild<WatchedListCard*>(QStringLiteral("builderCommunitiesCard"));
    return page->bodyShown() && page->body()->isWide() && communities && communities->rowCount() >= 3;
  }));
  ASSERT_TRUE(settleLayouts());
  QScrollArea* area = nullptr;
  for (QWidget* w = communities->list(); w && !area; w = w->parentWidget()) area = qobject_cast<QScrollArea*>(w);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << "the card scrolls its " << communities->rowCount() << " rows";
  const QWidget* last = communities->rowWidget(communities->rowCount() - 1);
  EXPECT_TRUE(area->viewport()->rect().contains(last->mapTo(area->viewport(), last->rect().bottomRight())));
}

TEST_F(OrgLayoutTest, TheBuilderCommunitiesHeaderStaysAtTheTopOfANarrowPageWhileItsRowsAreInView) {
  // Rows enough for the card to outgrow the view, and divisions below it so
  // the card's end can be scrolled past the top.
  for (std::int64_t id = 11; id < 23; ++id) addCommunity(id, QStringLiteral("Community %1").arg(id), 100);
  for (std::int64_t id = 6; id < 14; ++id) addDivision(id, 4, 100);
  window.resize(420, 400);
  QApplication::processEvents();
  auto c = std::make_shared<AccountDetailController>(100, orgServices());
  locator().add<AccountDetailController>(c, QStringLiteral("100"));
  auto* page = new AccountDetailView(c);
  column->addWidget(page);
  ASSERT_TRUE(waitUntil([&] { return page->bodyShown(); }));
  // The card of the information rebuilt for the narrow width, the one before
  // it gone, both lists filled and the page laid out around them: the
  // geometry read below is the page's settled one.
  ASSERT_TRUE(waitUntil([&] {
    const auto cards = page->findChildren<WatchedListCard*>(QStringLiteral("builderCommunitiesCard"));
    auto* divisions = page->findChild<WatchedListCard*>(QStringLiteral("builderDivisionsCard"));
    return cards.size() == 1 && cards.front()->rowCount() == 13 && divisions->rowCount() == 10 &&
           !page->body()->isWide() && laidOut(page->body()->narrowScroll(), cards.front()->list()) &&
           laidOut(page->body()->narrowScroll(), divisions->list());
  }));
  QScrollArea* scroll = page->body()->narrowScroll();
  auto* communities = page->findChild<WatchedListCard*>(QStringLiteral("builderCommunitiesCard"));
  QWidget* header = communities->card()->header();
  QWidget* frame = header->parentWidget();
  const int frameTop = frame->mapTo(scroll->widget(), QPoint(0, 0)).y();
  const int frameEnd = frameTop + frame->height();

  const int h = header->height();
  struct Case {
    const char* what;
    int scrollTo;
    std::optional<int> headerTop;  // in the view; none: where the card puts it
  };
  const Case cases[] = {
      {"the card below the top", 0, std::nullopt},
      {"the card's top just past the top", frameTop + 1, 0},
      {"the card's first rows past the top", frameTop + 120, 0},
      {"the card's end a little below the header", frameEnd - h - 30, 0},
      {"the card's end inside the header's height", frameEnd - h + 20, -20},
      {"back at the start", 0, std::nullopt},
  };
  for (const Case& step : cases) {
    SCOPED_TRACE(step.what);
    ASSERT_LE(step.scrollTo, scroll->verticalScrollBar()->maximum());
    scroll->verticalScrollBar()->setValue(step.scrollTo);
    QApplication::processEvents();
    const int shown = header->mapTo(scroll->viewport(), QPoint(0, 0)).y();
    EXPECT_EQ(shown, step.headerTop.value_or(frameTop - step.scrollTo));
    // Held at the top it is drawn over the rows, not under them.
    if (shown >= 0 && shown < scroll->viewport()->height()) EXPECT_FALSE(header->visibleRegion().isEmpty());
  }
  delete page;
}

// The images of every icon a page shows, in no particular order.
QList<QByteArray> iconImages(QWidget* page) {
  QList<QByteArray> images;
  const auto add = [&images](QWidget* widget, const QIcon& icon) {
    if (icon.isNull() || !widget->isVisible()) return;
    const QImage image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    images.append(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
  };
  for (auto* label : page->findChildren<QLabel*>()) add(label, QIcon(label->pixmap()));
  for (auto* button : page->findChildren<QAbstractButton*>()) add(button, button->icon());
  for (auto* tabs : page->findChildren<QTabBar*>()) {
    for (int i = 0; i < tabs->count(); ++i) add(tabs, tabs->tabIcon(i));
  }
  std::sort(images.begin(), images.end());
  return images;
}

// A page open while the look changes shows the same icons, its search
// field's among them, as one built in the new look.
TEST_F(OrgLayoutTest, ThePagesIconsFollowASwitchOfLook) {
  for (const PageCase& c : pages()) {
    const std::string name = c.name;
    SCOPED_TRACE(name);
    resizeTo(1200);
    test::applyLook(ThemeMode::dark);
    QWidget* shown = c.make();
    column->addWidget(shown);
    ASSERT_TRUE(waitUntil([&] { return c.ready(shown); }));
    QApplication::processEvents();
    const QList<QByteArray> dark = iconImages(shown);
    test::applyLook(ThemeMode::light);
    QApplication::processEvents();
    const QList<QByteArray> switched = iconImages(shown);
    delete shown;
    locator().remove<CommunityDetailController>(QStringLiteral("10"));
    locator().remove<AccountDetailController>(QStringLiteral("100"));

    QWidget* fresh = c.make();
    column->addWidget(fresh);
    ASSERT_TRUE(waitUntil([&] { return c.ready(fresh); }));
    // A list shows its rows' widgets once it has laid them out.
    EXPECT_TRUE(waitUntil([&] { return iconImages(fresh).size() == switched.size(); }));
    const QList<QByteArray> light = iconImages(fresh);
    delete fresh;
    locator().remove<CommunityDetailController>(QStringLiteral("10"));
    locator().remove<AccountDetailController>(QStringLiteral("100"));
    ASSERT_FALSE(light.isEmpty());
    EXPECT_NE(dark, light) << "the looks draw the same icons: the check could not tell";
    EXPECT_EQ(switched, light) << "an icon kept the look it was drawn in";
  }
}

// The colour a widget shows for a role once styled.
QColor styledColor(QWidget* widget, QPalette::ColorRole role) {
  widget->ensurePolished();
  return widget->palette().color(role);
}

TEST_F(OrgLayoutTest, EveryPageTakesItsStylesFromTheThemeAndFollowsASwitchOfLook) {
  addLot(QStringLiteral("a"), 10, QStringLiteral("1"));
  for (const PageCase& c : pages()) {
    SCOPED_TRACE(c.name);
    GlobalTheme::setThemeMode(ThemeMode::dark);
    GlobalTheme::applyToApplication();
    resizeTo(1200);
    QWidget* page = c.make();
    column->addWidget(page);
    ASSERT_TRUE(waitUntil([&] { return c.ready(page); }));
    // No widget of the page carries a sheet of its own.
    for (QWidget* widget : page->findChildren<QWidget*>()) {
      EXPECT_TRUE(widget->styleSheet().isEmpty())
          << widget->metaObject()->className() << " " << widget->objectName().toStdString();
    }
    int probed = 0;
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
      GlobalTheme::setThemeMode(mode);
      GlobalTheme::applyToApplication();
      const auto slots = sheetColors();
      const auto expect = [&](QWidget* widget, QPalette::ColorRole role, const char* slot) {
        ++probed;
        EXPECT_EQ(styledColor(widget, role).rgba(), slots.value(QString::fromUtf8(slot)).rgba())
            << widget->objectName().toStdString() << " in the " << (mode == ThemeMode::light ? "light" : "dark")
            << " look";
      };
      for (QPushButton* button : page->findChildren<QPushButton*>()) {
        const QString look = button->property("look").toString();
        if (look == QStringLiteral("filled") && button->isEnabled()) expect(button, QPalette::Button, "primary");
        if (look == QStringLiteral("outlined") && button->isEnabled()) expect(button, QPalette::ButtonText, "primary");
      }
      for (QLabel* label : page->findChildren<QLabel*>()) {
        const QString tone = label->property("tone").toString();
        if (tone == QStringLiteral("disabled")) expect(label, QPalette::WindowText, "disabled");
        if (tone == QStringLiteral("body")) expect(label, QPalette::WindowText, "bodyText");
        // A selected row's faint line reads in the body colour.
        if (label->objectName() == QStringLiteral("secondaryText"))
          expect(label, QPalette::WindowText, label->property("onSelection").toBool() ? "bodyText" : "secondaryText");
      }
    }
    EXPECT_GT(probed, 0);
    delete page;
    locator().remove<CommunityDetailController>(QStringLiteral("10"));
    locator().remove<AccountDetailController>(QStringLiteral("100"));
  }
}

// The builder's page and the community's with the longest names a user can
// give (the builder's, its national builder's, the community's, a member's),
// members of each role and a refused save's long reason in the builder's
// footer, at 1440x900 and 900x700 in both looks: every control lies inside
// the window or a scroll area that scrolls it into view, every name reads
// whole or cut with "…" (whole in its tooltip and accessible name), no chip
// cuts its last letter and no card is squeezed below what its controls need.
TEST_F(OrgLayoutTest, TheBuilderAndCommunityPagesWithTheLongestNamesKeepEveryControlWithinReach) {
  const QString builder = nameOfLength(QStringLiteral("Acme Homes 👷"), 100);
  const QString national = nameOfLength(QStringLiteral("National Homes Group"), 100);
  const QString community = nameOfLength(QStringLiteral("Oak Hill فريق"), 100);
  const QString first = nameOfLength(QStringLiteral("Grace"), 50);
  const QString last = nameOfLength(QStringLiteral("Kim"), 50);
  const QString reason = QStringLiteral("Only division administrators of ") + nameOfLength(builder, 200) +
                         QStringLiteral(" can rename builders.");
  db::AccountMasterCompanion master;
  master.accountMasterId = 1;
  master.accountMasterName = national;
  master.createdAt = Timestamp::fromUnixSeconds(0, true);
  master.createdBy = 1;
  master.updatedAt = master.createdAt;
  master.updatedBy = 1;
  run(db->accountMaster().insert(master));
  run(db->run<int>([&](db::DbContext& c) {
    c.execute(QStringLiteral("UPDATE Account SET account_name = ?1, account_master_id = 1 WHERE account_id = 100"),
              {builder});
    c.execute(QStringLiteral("UPDATE Community SET community_name = ?1 WHERE community_id = 10"), {community});
    return 0;
  }));
  addUser(202, first, last);
  assign(1, 10, 201, AssignmentType::user, AssignmentRole::field);
  assign(2, 10, 202, AssignmentType::user, AssignmentRole::preinspection);
  assign(3, 10, 1, AssignmentType::team, AssignmentRole::sales);

  using Made = std::pair<QWidget*, std::function<bool()>>;
  const auto builderPage = [&] {
    auto c = std::make_shared<AccountDetailController>(100, orgServices());
    locator().add<AccountDetailController>(c, QStringLiteral("100"));
    auto* page = new AccountDetailView(c);
    c->errorText.set(reason);
    return Made{page, [page] { return page->bodyShown(); }};
  };
  const auto communityPage = [&] {
    locator().emplaceTagged<CommunityDetailController>(QStringLiteral("10"), 10, orgServices());
    auto* page = new CommunityDetailView(locator().findShared<CommunityDetailController>(QStringLiteral("10")));
    return Made{page, [page] {
                  auto* card = page->findChild<WatchedListCard*>(QStringLiteral("assignmentsCard"));
                  return page->bodyShown() && card && card->rowCount() >= 4;
                }};
  };
  const QStringList names = {builder, national, community, first + u' ' + last, reason};
  for (const auto& [name, make] :
       {std::pair<const char*, std::function<Made()>>{"builder", builderPage}, {"community", communityPage}}) {
    SCOPED_TRACE(name);
    auto [page, ready] = make();
    {
      PageWindow shown(page, {1440, 900});
      ASSERT_TRUE(waitUntil(ready));
      for (const ThemeMode look : {ThemeMode::light, ThemeMode::dark}) {
        GlobalTheme::setThemeMode(look);
        GlobalTheme::applyToApplication();
        for (const QSize size : {QSize(1440, 900), QSize(900, 700)}) {
          SCOPED_TRACE(testing::Message()
                       << size.width() << "x" << size.height() << (look == ThemeMode::light ? " light" : " dark"));
          shown.resize(size);
          ASSERT_TRUE(waitUntil(ready));
          ASSERT_TRUE(settleForAPicture());
          EXPECT_EQ(shown.window()->size(), size);
          EXPECT_THAT(reachFaults(shown.window(), names), ::testing::IsEmpty());
          savePictureIfAsked(shown.window(), QStringLiteral("%1-%2x%3-%4")
                                                 .arg(QString::fromUtf8(name))
                                                 .arg(size.width())
                                                 .arg(size.height())
                                                 .arg(look == ThemeMode::light ? u"light" : u"dark"));
        }
      }
    }
    locator().remove<CommunityDetailController>(QStringLiteral("10"));
    locator().remove<AccountDetailController>(QStringLiteral("100"));
  }
}

// Not a check: pictures of each page at a desktop and a tablet width in
// both looks, for a person to compare. Run by hand under Xvfb:
//   VELTRIX_SHOTS_DIR=/tmp/shots veltrix_modules_tests --gtest_also_run_disabled_tests \
//     --gtest_filter='OrgLayoutTest.DISABLED_Screenshots'
TEST_F(OrgLayoutTest, DISABLED_Screenshots) {
  const QString folder = qEnvironmentVariable("VELTRIX_SHOTS_DIR", QDir::tempPath());
  QDir().mkpath(folder);
  addAlias(1, 10, QStringLiteral("Oak Hill North"));
  assign(1, 10, 201, AssignmentType::user, AssignmentRole::field);
  addLot(QStringLiteral("a"), 10, QStringLiteral("1"));
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    GlobalTheme::setThemeMode(mode);
    GlobalTheme::applyToApplication();
    window.setPalette(GlobalTheme::theme().palette());
    window.setAutoFillBackground(true);
    const QString look = mode == ThemeMode::light ? QStringLiteral("light") : QStringLiteral("dark");
    for (const PageCase& c : pages()) {
      resizeTo(1200);
      QWidget* page = c.make();
      column->addWidget(page);
      ASSERT_TRUE(waitUntil([&] { return c.ready(page); }));
      for (const int width : {1200, 800, 420}) {
        resizeTo(width);
        EXPECT_TRUE(settleForAPicture());
        window.grab().save(
            QStringLiteral("%1/%2-%3-%4.png").arg(folder, QString::fromUtf8(c.name)).arg(width).arg(look));
      }
      delete page;
      locator().remove<CommunityDetailController>(QStringLiteral("10"));
      locator().remove<AccountDetailController>(QStringLiteral("100"));
    }
  }
  GlobalTheme::setThemeMode(ThemeMode::dark);
  GlobalTheme::applyToApplication();
}

}  // namespace
}  // namespace veltrix::test
