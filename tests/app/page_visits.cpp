/*
 * Drives the client through tables of pages and their dialogs and gathers what a caller's reader
 * finds wrong in each state. A visit pushes the route, makes any first choice, reads the window,
 * then opens, reads and closes each dialog in turn, waiting on conditions between steps. The test
 * fixture prepares one of two worlds: the plain sample, or one with the longest names and a notice
 * left open. State names tie the parts together, because the closing check matches faults to the
 * known-faults list by state and by page name.
 */
#include "page_visits.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QFile>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include "app/veltrix_app.h"
#include "controllers/navigation_service.h"
#include "core/service_locator.h"
#include "longest_names.h"
#include "modules/dashboard/report_downloads.h"
#include "modules/lotgrid/lot_grid_drawer.h"
#include "modules/lotgrid/lot_grid_view.h"
#include "support/test_support.h"
#include "support/user_input.h"
#include "widgets/save_file_chooser.h"
#include "widgets/screen.h"
#include "widgets/small_controls.h"
#include "widgets/toast.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix::test {

namespace {

// The suffix the world of the longest names adds to a state's name.
const QString kLongestNamesSuffix = QStringLiteral("-longest-names");

// The lot page's notes drawer, once open and slid all the way in: read while
// it slides, it would lie partly outside the window.
QWidget* notesDrawer(QWidget* page) {
  // The right edges must meet: with a drawer 1280 wide and a panel 400 wide, only x = 880 counts
  // as open, and x = 1000 is still sliding.
  auto* drawer = page->findChild<LotGridDrawer*>();
  if (!drawer || !drawer->isOpen() || !drawer->notes()) return nullptr;
  QWidget* panel = drawer->panel();
  return panel->x() + panel->width() == drawer->width() ? panel : nullptr;
}

void closeNotesDrawer(QWidget* panel) {
  // The panel lies on the page beside its host.
  LotGridDrawer* drawer = nullptr;
  // Only the panel is handed in, so its host is found by asking each drawer under the same parent
  // which panel it owns.
  for (LotGridDrawer* host : panel->parentWidget()->findChildren<LotGridDrawer*>()) {
    if (host->panel() == panel) drawer = host;
  }
  ASSERT_NE(drawer, nullptr);
  drawer->close();
  // Waits for the panel to be hidden as well as closed, so the next step does not meet it half
  // slid out.
  EXPECT_TRUE(test::waitUntil([drawer] { return !drawer->isOpen() && !drawer->panel()->isVisible(); }));
}

// The crawler page's first finding, chosen in its list as its user does: the
// detail beside the list shows its names, its choices and "Submit".
DialogVisit crawlerFinding() {
  const auto open = [](QWidget* page) {
    auto* list = page->findChild<QListView*>(QStringLiteral("Pending"));
    // The rows come later than the list, and index(0, 0) is no valid item until one is there.
    ASSERT_TRUE(list && test::waitUntil([list] { return list->isVisible() && list->model()->rowCount() > 0; }));
    clickOnItem(list, list->model()->index(0, 0));
  };
  const auto shown = [](QWidget* page) -> QWidget* {
    auto* detail = page->findChild<QWidget*>(QStringLiteral("crawlerDetail"));
    return detail && detail->isVisible() ? page->findChild<QWidget*>(QStringLiteral("crawlerDetailCard")) : nullptr;
  };
  // The detail is part of the page, so there is nothing to close. The empty function is still
  // needed: without one, visitPage() would call dismissDialogs().
  return {"finding", open, shown, [](QWidget*) {}};
}

// The lot grid of a builder's lots, opened from the builder's page as its
// user does: its header names the builder. Back returns to the builder.
DialogVisit buildersLots() {
  // This click changes the page. It works because visitPage() asks for the current page on each
  // try, so the search moves on to the lot grid's page.
  const auto shown = [](QWidget* page) -> QWidget* {
    auto* name = page->findChild<QWidget*>(QStringLiteral("lotQueryName"));
    return name && name->isVisible() ? page->findChild<LotGridView*>() : nullptr;
  };
  const auto back = [](QWidget*) {
    auto& navigation = locator().get<NavigationService>();
    navigation.back();
    // The steps after this one act on the builder's page, so the return must be complete first.
    EXPECT_TRUE(test::waitUntil([&] { return navigation.currentPath() == QStringLiteral("/accounts/detail"); }));
  };
  return {"lots", clickOn(QStringLiteral("Total Lots")), shown, back};
}

}  // namespace

// Takes the last open panel as the newest, and gives null while none is open, which keeps the
// caller waiting.
QWidget* newestDialog(QWidget*) { return openDialogPanels().isEmpty() ? nullptr : openDialogPanels().last(); }

// Closes all the open dialogs, not just the one read, and waits until none is left; a leftover
// would be taken for the next dialog by newestDialog().
void dismissDialogs(QWidget*) {
  for (QWidget* open : openDialogPanels()) dismissDialog(open);
  EXPECT_TRUE(test::waitUntil([] { return openDialogPanels().isEmpty(); }));
}

namespace {
// The shown, enabled button of that name (or whose name starts so) on the page.
QAbstractButton* shownButton(QWidget* page, const QString& name) {
  QList<QAbstractButton*> shown;
  for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
    if (button->isVisible() && button->isEnabled()) shown << button;
  }
  // Whole names are tried on all buttons before beginnings. Asked for "Lot", a button "Lots" met
  // first still loses to one reading exactly "Lot", while "Total Lots" can find a button whose
  // text goes on with a count.
  for (const bool whole : {true, false}) {
    for (QAbstractButton* button : shown) {
      const auto named = [&](const QString& text) { return whole ? text == name : text.startsWith(name); };
      if (named(button->text()) || named(button->accessibleName())) return button;
    }
  }
  return nullptr;
}
}  // namespace

std::function<void(QWidget*)> clickOn(const QString& name) {
  // The name is captured by value because the function runs long after clickOn() has returned.
  return [name](QWidget* page) {
    // The part of the page the button stands in may still be coming.
    QAbstractButton* button = nullptr;
    if (!test::waitUntil([&] { return (button = shownButton(page, name)) != nullptr; })) {
      // A missing button fails the test but does not stop the walk; visitPage() then also reports
      // that the dialog did not open.
      ADD_FAILURE() << "no button " << name.toStdString();
      return;
    }
    // click() needs no mouse position, so a button scrolled out of sight is pressed as well.
    button->click();
  };
}

// One text serves as the button to press and as the dialog's name. With no finder or closer given,
// visitPage() falls back to newestDialog() and dismissDialogs().
DialogVisit dialogOf(const char* opener) { return {opener, clickOn(QString::fromUtf8(opener))}; }

std::function<void(QWidget*)> chooseFirstRow(const QString& name) {
  return [name](QWidget* page) {
    QAbstractItemView* list = nullptr;
    // The name may belong to the view itself or to a container such as "marketsCard", whose first
    // item view is then taken. Both are looked up again on each try, as they may appear after the
    // page does.
    const auto shown = [&] {
      auto* named = page->findChild<QWidget*>(name);
      list = qobject_cast<QAbstractItemView*>(named);
      if (!list && named) list = named->findChild<QAbstractItemView*>();
      return list && list->isVisible() && list->model() && list->model()->rowCount() > 0;
    };
    if (!test::waitUntil(shown)) {
      ADD_FAILURE() << "no rows in " << name.toStdString();
      return;
    }
    clickOnItem(list, list->model()->index(0, 0));
  };
}

namespace {
// The user menu of the window's top bar, opened by its button and closed
// with Esc, as its user does.
DialogVisit userMenu() {
  const auto open = [](QWidget* page) {
    // The top bar lies outside the page, so the search starts from the window.
    for (QAbstractButton* button : page->window()->findChildren<QAbstractButton*>()) {
      if (button->isVisible() && button->accessibleName() == QStringLiteral("User menu")) {
        // This is the overload that clicks a widget at once, not the one above that returns a
        // function.
        clickOn(button);
        return;
      }
    }
    ADD_FAILURE() << "no User menu button";
  };
  const auto shown = [](QWidget* page) -> QWidget* {
    auto* menu = page->window()->findChild<QWidget*>(QStringLiteral("userMenu"));
    return menu && menu->isVisible() ? menu : nullptr;
  };
  const auto close = [](QWidget* menu) {
    // Closing may delete the menu or only hide it; the guarded pointer lets the wait accept
    // either.
    QPointer<QWidget> open(menu);
    pressKey(Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return !open || !open->isVisible(); }));
  };
  return {"user menu", open, shown, close};
}
}  // namespace

bool busy(QWidget* root) {
  for (QWidget* spinner : root->findChildren<ProgressSpinner*>()) {
    if (spinner->isVisible()) return true;
  }
  // A maximum of 0 is how Qt marks a bar without a known end. A bar with a real range, say 0 to
  // 100, does not count as busy, even half full.
  for (QProgressBar* bar : root->findChildren<QProgressBar*>()) {
    if (bar->isVisible() && bar->maximum() == 0) return true;
  }
  return false;
}

QStringList visitPage(const PageVisit& visit, QWidget* window, const std::function<QWidget*()>& page,
                      const StateName& stateName, const ReadState& read) {
  auto& navigation = locator().get<NavigationService>();
  // A page already shown is not pushed again unless it takes an argument, since the same path may
  // be showing another record.
  if (visit.argument.isValid() || navigation.currentPath() != QString::fromUtf8(visit.path)) {
    navigation.push(QString::fromUtf8(visit.path), visit.argument);
  }
  if (visit.choose) visit.choose(page());
  const QString state = stateName(visit.name);
  // The flag tells the reader what it is given: false for the whole window, true for a dialog or
  // another opened part.
  QStringList faults = read(window, state, false);
  for (const DialogVisit& dialog : visit.dialogs) {
    const std::function<QWidget*(QWidget*)> find = dialog.shown ? dialog.shown : newestDialog;
    // The page is asked for again rather than kept, since an earlier visit may have left it and
    // come back, as buildersLots() does.
    dialog.open(page());
    QWidget* shown = nullptr;
    if (!test::waitUntil([&] { return (shown = find(page())) != nullptr; })) {
      faults << state + QStringLiteral(": ") + QString::fromUtf8(dialog.name) + QStringLiteral(" did not open");
      // Nothing was shown, so there is nothing to read or close; the remaining dialogs are still
      // tried.
      continue;
    }
    // The two names are joined by a blank, so page "lot" and dialog "notes" give "lot notes" to
    // stateName().
    faults << read(shown, stateName(QByteArray(visit.name) + " " + dialog.name), true);
    if (dialog.close) {
      dialog.close(shown);
    } else {
      dismissDialogs(shown);
    }
  }
  return faults;
}

// The record ids must exist in the sample world. A page's dialogs are visited in the order listed,
// and its first-row choice is made before them. Known faults are tied to a page by its name here,
// so renaming a page means renaming its entries in that list too.
std::vector<PageFamily> pageFamilies() {
  return {
      {"LotPages",
       {
           {"lots", "/lots", {}, {}},
           {"lot",
            "/lots/detail",
            QStringLiteral("sample-lot-03"),
            {{"delete", clickOn(QStringLiteral("Delete Lot"))},
             {"notes", clickOn(QStringLiteral("View Notes")), notesDrawer, closeNotesDrawer}}},
       }},
      {"CommunityPages",
       {
           {"communities", "/community", {}, {dialogOf("New Community")}},
           {"community",
            "/community/detail",
            QVariant::fromValue<qlonglong>(10),
            {dialogOf("New Alias"), dialogOf("Add Builder"), dialogOf("Assign User"), dialogOf("Lot"),
             dialogOf("Range")}},
       }},
      {"OrganisationPages",
       {
           {"builders", "/accounts", {}, {dialogOf("New Builder")}},
           {"builder",
            "/accounts/detail",
            QVariant::fromValue<qlonglong>(100),
            {dialogOf("New Community"), dialogOf("Add Division"), dialogOf("Remove division"), buildersLots()}},
           {"divisions",
            "/division",
            {},
            {dialogOf("New Division"), dialogOf("Add Market")},
            chooseFirstRow(QStringLiteral("divisionList"))},
           {"markets", "/market", {}, {dialogOf("New Market")}, chooseFirstRow(QStringLiteral("marketsCard"))},
       }},
      {"AdminPages",
       {
           {"dashboard", "/dashboard", {}, {dialogOf("Lot stage report of a snapshot")}},
           {"users", "/users", {}, {dialogOf("Add User")}, chooseFirstRow(QStringLiteral("userList"))},
           {"teams",
            "/teams",
            {},
            {dialogOf("Add Team"), dialogOf("Add User"), dialogOf("Delete Team")},
            chooseFirstRow(QStringLiteral("teamList"))},
       }},
      {"TaskPages",
       {
           {"tasks", "/order-tasks", {}, {dialogOf("Task Filters")}},
           {"triggers", "/job-site-trigger", QVariant::fromValue<qlonglong>(1), {dialogOf("New Trigger")}},
       }},
      {"ToolPages",
       {
           {"import", "/import", {}, {}},
           {"crawlers", "/crawlers", {}, {crawlerFinding()}},
           {"settings", "/settings", {}, {userMenu()}},
       }},
  };
}

std::string familyName(const ::testing::TestParamInfo<PageFamily>& info) { return info.param.name; }

// Six families in two worlds give 12 parameters. Each call to pageFamilies() builds a fresh list,
// which is why its elements can be moved from.
std::vector<WalkParam> walkParams() {
  std::vector<WalkParam> params;
  for (const WalkWorld world : {WalkWorld::sample, WalkWorld::longestNamesAndNotice}) {
    for (PageFamily& family : pageFamilies()) params.push_back({std::move(family), world});
  }
  return params;
}

// Wraps each page in a family of its own, named after the page: 16 pages in two worlds give 32
// parameters, so each page can run as a separate test.
std::vector<WalkParam> pageWalkParams() {
  std::vector<WalkParam> params;
  for (const WalkWorld world : {WalkWorld::sample, WalkWorld::longestNamesAndNotice}) {
    for (const PageFamily& family : pageFamilies()) {
      for (const PageVisit& page : family.pages) params.push_back({{page.name, {page}}, world});
    }
  }
  return params;
}

// GoogleTest needs unique names made of letters, digits and underscores, hence the suffix in
// words: "lot" and "lotWithLongestNamesAndANotice".
std::string walkParamName(const ::testing::TestParamInfo<WalkParam>& info) {
  const std::string family = info.param.family.name;
  return info.param.world == WalkWorld::sample ? family : family + "WithLongestNamesAndANotice";
}

void PrintTo(const WalkParam& param, std::ostream* out) {
  *out << param.family.name << (param.world == WalkWorld::sample ? "" : " with the longest names and a notice");
}

// The notice is made by using the running client, so the base's setup has to come first.
void WalkedClientTest::SetUp() {
  SampleClientTest::SetUp();
  if (GetParam().world == WalkWorld::longestNamesAndNotice) leaveSavedNoticeOpen();
}

void WalkedClientTest::TearDown() {
  // The chooser is set only in the world with the notice, so in the plain one there is nothing to
  // remove.
  if (chooser_) locator().remove<SaveFileChooser>();
  SampleClientTest::TearDown();
}

void WalkedClientTest::shapeSampleWorld() {
  if (GetParam().world != WalkWorld::longestNamesAndNotice) return;
  giveLongestNames(service);
  filterTasksByLongestNames(tempPath());
}

void WalkedClientTest::leaveSavedNoticeOpen() {
  chooser_ = std::make_shared<ScriptedSaveChooser>();
  chooser_->files = {tempFile(QStringLiteral("Lot Detail Report.xlsx"))};
  // Registered before the click below, so that the download finds this scripted chooser and its
  // prepared file name.
  locator().add<SaveFileChooser>(chooser_);
  locator().get<NavigationService>().push(QStringLiteral("/dashboard"));
  ReportDownloads* reports = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (reports = page()->findChild<ReportDownloads*>()) && reports->isVisible(); }));
  QTest::mouseClick(reports->detailTile(), Qt::LeftButton);
  // The notice is then left alone, so that the pages are walked with it open.
  ASSERT_TRUE(waitUntil([] { return !openToasts().isEmpty(); }));
}

QString WalkedClientTest::worldSuffix() const {
  return GetParam().world == WalkWorld::sample ? QString() : kLongestNamesSuffix;
}

QStringList WalkedClientTest::windowFaults(const QString& state, const QSize& screen) const {
  QStringList faults;
  if (window->width() > screen.width() || window->height() > screen.height()) {
    faults << state + QStringLiteral(": window: %1x%2 on a %3x%4 screen")
                          .arg(window->width())
                          .arg(window->height())
                          .arg(screen.width())
                          .arg(screen.height());
  }
  // Nor on a smaller desktop screen: the narrowest window the desktop
  // layout serves takes the page as it is drawn here.
  int narrowest = screen.width();
  while (responsiveLayoutForWidth(narrowest - 1) == ResponsiveLayout::desktop) --narrowest;
  // The smallest width the window accepts, not its present one: a window may fit this screen and
  // still refuse to shrink. If the desktop layout began at 1100, a 1280 screen would step down to
  // 1100, and a least width of 1150 would be a fault.
  const int least = window->minimumSizeHint().width();
  if (responsiveLayoutForWidth(screen.width()) == ResponsiveLayout::desktop && least > narrowest) {
    faults << state + QStringLiteral(": window: held %1 px wide, wider than the narrowest desktop, %2 px")
                          .arg(least)
                          .arg(narrowest);
  }
  return faults;
}

std::vector<KnownFault> knownFaults(const QString& path) {
  QFile file(path);
  std::vector<KnownFault> known;
  // A file that cannot be opened gives an empty list, so every fault then counts as unknown.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return known;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
    if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#'))) continue;
    static const QString kAtTimes = QStringLiteral("at times: ");
    // Only the first " | " divides the line; later ones stay in the fault. "lot-wide | at times:
    // text cut" gives the state "lot-wide", the fault "text cut" and the at-times mark.
    QString fault = line.section(QStringLiteral(" | "), 1).trimmed();
    const bool atTimes = fault.startsWith(kAtTimes);
    if (atTimes) fault.remove(0, kAtTimes.size());
    known.push_back({line.section(QStringLiteral(" | "), 0, 0).trimmed(), fault, atTimes});
  }
  return known;
}

void expectOnlyKnown(const QStringList& faults, const std::vector<KnownFault>& known,
                     const std::vector<PageVisit>& pages, const std::optional<QString>& worldSuffix) {
  // Decides whether an entry may excuse a fault. A plain entry does so in both worlds, one with
  // the suffix only in the world of the longest names, and without a given world all of them do.
  const auto applies = [&](const KnownFault& fault) {
    return !worldSuffix || !fault.state.endsWith(kLongestNamesSuffix) || *worldSuffix == kLongestNamesSuffix;
  };
  // Stricter than the test above, for finding mended faults: a plain entry must show up in the
  // sample world only, so its absence among the longest names is no failure.
  const auto worldsOwn = [&](const KnownFault& fault) {
    return !worldSuffix || fault.state.endsWith(kLongestNamesSuffix) == (*worldSuffix == kLongestNamesSuffix);
  };
  std::vector<bool> seen(known.size(), false);
  QStringList unknown;
  for (const QString& line : faults) {
    bool matched = false;
    const QString state = line.section(QStringLiteral(": "), 0, 0);
    for (std::size_t i = 0; i < known.size(); ++i) {
      // Parts of the texts are enough, so "lot-wide" also covers "lot-wide-longest-names". The
      // loop goes on after a match, so that all entries fitting the line are marked as seen.
      if (applies(known[i]) && state.contains(known[i].state) && line.contains(known[i].fault)) {
        seen[i] = matched = true;
      }
    }
    if (!matched) unknown << line;
  }
  EXPECT_TRUE(unknown.isEmpty()) << "faults not known:\n" << unknown.join(QLatin1Char('\n')).toStdString();
  for (std::size_t i = 0; i < known.size(); ++i) {
    // Entries of pages outside this run are not expected to show up. The hyphen keeps the names
    // apart: page "lot" claims "lot-wide" but not "lots-wide".
    const bool ours = worldsOwn(known[i]) && std::any_of(pages.begin(), pages.end(), [&](const PageVisit& page) {
                        return known[i].state.startsWith(QString::fromUtf8(page.name) + QLatin1Char('-'));
                      });
    // An entry marked as at times may excuse a fault, yet its absence never fails the run.
    EXPECT_TRUE(seen[i] || !ours || known[i].atTimes)
        << "mended, drop it from the known faults: " << known[i].state.toStdString() << " | "
        << known[i].fault.toStdString();
  }
}

}  // namespace veltrix::test
