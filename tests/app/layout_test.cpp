// Every page of the rail and the dialogs they open, over the sample world,
// at a desktop, a tablet and a phone size and in both looks, read as drawn:
// no text cut short, nothing reaching out of its parent or over a sibling,
// no text box shorter than a line, no sideways scrolling on a desktop page,
// no text below WCAG AA against what is drawn behind it.
//
// With VELTRIX_SHOTS_DIR set, each state is also saved there as
// <page>-<look>-<size>.png:
//   VELTRIX_SHOTS_DIR=/tmp/shots build/tests/app/veltrix_layout_tests

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "app/veltrix_app.h"
#include "app_fixture.h"
#include "controllers/local_state.h"
#include "controllers/navigation_service.h"
#include "core/service_locator.h"
#include "fake_service/sample_data.h"
#include "modules/lotgrid/lot_grid_drawer.h"
#include "support/layout_check.h"
#include "widgets/small_controls.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix {
namespace {

using namespace std::chrono_literals;

struct WindowSize {
  int width;
  int height;
  bool desktop;
};
const WindowSize kSizes[] = {{1440, 900, true}, {900, 700, false}, {390, 844, false}};
constexpr auto kLoadLimit = 10s;

// What opens over a page: its name in failures, how a user opens it, what
// to read once it is open (default: the newest dialog's panel, found when
// it opened) and how it closes (default: as a click outside a dialog).
struct DialogVisit {
  const char* name;
  std::function<void(QWidget* page)> open;
  std::function<QWidget*(QWidget* page)> shown = {};
  std::function<void(QWidget* shown)> close = {};
};

QWidget* newestDialog(QWidget*) { return openDialogPanels().isEmpty() ? nullptr : openDialogPanels().last(); }

void dismissDialogs(QWidget*) {
  for (QWidget* open : openDialogPanels()) dismissDialog(open);
  EXPECT_TRUE(test::waitUntil([] { return openDialogPanels().isEmpty(); }));
}

// The lot page's notes drawer, once open and slid all the way in: read while
// it slides, it would lie partly outside the window.
QWidget* notesDrawer(QWidget* page) {
  auto* drawer = page->findChild<LotGridDrawer*>();
  if (!drawer || !drawer->isOpen() || !drawer->notes()) return nullptr;
  QWidget* panel = drawer->panel();
  return panel->x() + panel->width() == drawer->width() ? panel : nullptr;
}

void closeNotesDrawer(QWidget* panel) {
  // The panel lies on the page beside its host.
  LotGridDrawer* drawer = nullptr;
  for (LotGridDrawer* host : panel->parentWidget()->findChildren<LotGridDrawer*>()) {
    if (host->panel() == panel) drawer = host;
  }
  ASSERT_NE(drawer, nullptr);
  drawer->close();
  EXPECT_TRUE(test::waitUntil([drawer] { return !drawer->isOpen() && !drawer->panel()->isVisible(); }));
}

// A page: its name in failures, its path and argument, and its dialogs.
struct PageVisit {
  const char* name;
  const char* path;
  QVariant argument;
  std::vector<DialogVisit> dialogs;
};

// A fault seen and not mended yet: the state (page, look, size) and the
// fault line each hold the given text.
struct KnownFault {
  QString state;
  QString fault;
};

// The faults not mended yet, from layout_known_faults.txt beside this file:
// one a line, "<state text> | <fault text>"; "#" starts a comment.
std::vector<KnownFault> knownFaults() {
  QFile file(QStringLiteral(VELTRIX_KNOWN_FAULTS));
  std::vector<KnownFault> known;
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return known;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
    if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#'))) continue;
    known.push_back(
        {line.section(QStringLiteral(" | "), 0, 0).trimmed(), line.section(QStringLiteral(" | "), 1).trimmed()});
  }
  return known;
}

// Clicks the visible button named `name` (its text or accessible name), or
// else the first whose name starts with it.
std::function<void(QWidget*)> clickOn(const QString& name) {
  return [name](QWidget* page) {
    QList<QAbstractButton*> shown;
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
      if (button->isVisible() && button->isEnabled()) shown << button;
    }
    for (const bool whole : {true, false}) {
      for (QAbstractButton* button : shown) {
        const auto named = [&](const QString& text) { return whole ? text == name : text.startsWith(name); };
        if (named(button->text()) || named(button->accessibleName())) {
          button->click();
          return;
        }
      }
    }
    ADD_FAILURE() << "no button " << name.toStdString();
  };
}

DialogVisit dialogOf(const char* opener) { return {opener, clickOn(QString::fromUtf8(opener))}; }

bool busy(QWidget* root) {
  for (QWidget* spinner : root->findChildren<ProgressSpinner*>()) {
    if (spinner->isVisible()) return true;
  }
  for (QProgressBar* bar : root->findChildren<QProgressBar*>()) {
    if (bar->isVisible() && bar->maximum() == 0) return true;
  }
  return false;
}

class LayoutTest : public test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    startSynced();
    folder = qEnvironmentVariable("VELTRIX_SHOTS_DIR");
    if (!folder.isEmpty()) QDir().mkpath(folder);
  }
  void TearDown() override {
    for (QWidget* panel : openDialogPanels()) dismissDialog(panel);
    locator().get<LocalState>().toggleLightMode(false);
    AppTest::TearDown();
  }

  // Visits each page and dialog in both looks at every size and expects
  // no faults but the known ones, each still seen.
  void checkEvery(const std::vector<PageVisit>& pages) {
    QStringList faults;
    for (const bool light : {false, true}) {
      locator().get<LocalState>().toggleLightMode(light);
      for (const WindowSize& size : kSizes) {
        window->resize(size.width, size.height);
        for (const PageVisit& visit : pages) faults << visitPage(visit, light, size);
      }
    }
    expectOnlyKnown(faults, knownFaults(), pages);
  }

  QStringList visitPage(const PageVisit& visit, bool light, const WindowSize& size) {
    auto& navigation = locator().get<NavigationService>();
    if (visit.argument.isValid() || navigation.currentPath() != QString::fromUtf8(visit.path)) {
      navigation.push(QString::fromUtf8(visit.path), visit.argument);
    }
    const QString state = stateName(visit.name, light, size);
    QStringList faults = look(window, state, size.desktop);
    for (const DialogVisit& dialog : visit.dialogs) {
      const std::function<QWidget*(QWidget*)> find = dialog.shown ? dialog.shown : newestDialog;
      dialog.open(page());
      QWidget* shown = nullptr;
      if (!test::waitUntil([&] { return (shown = find(page())) != nullptr; }, kLoadLimit)) {
        faults << state + QStringLiteral(": ") + QString::fromUtf8(dialog.name) + QStringLiteral(" did not open");
        continue;
      }
      faults << look(shown, stateName(QByteArray(visit.name) + " " + dialog.name, light, size), false, window);
      if (dialog.close) dialog.close(shown);
      else dismissDialogs(shown);
    }
    return faults;
  }

  static QString stateName(const QByteArray& name, bool light, const WindowSize& size) {
    return QStringLiteral("%1-%2-%3x%4")
        .arg(QString::fromUtf8(name).replace(QLatin1Char(' '), QLatin1Char('-')),
             light ? QStringLiteral("light") : QStringLiteral("dark"))
        .arg(size.width)
        .arg(size.height);
  }

  // Waits for the state to load and lay out, then reads it; saves a picture
  // of the window when asked.
  QStringList look(QWidget* root, const QString& state, bool desktop, QWidget* shown = nullptr) {
    // A page that never stops loading is read as it stands.
    test::waitUntil([root] { return !busy(root); }, kLoadLimit);
    EXPECT_TRUE(test::settleLayouts()) << state.toStdString();
    if (!folder.isEmpty())
      (shown ? shown : root)->grab().save(folder + QLatin1Char('/') + state + QStringLiteral(".png"));
    QStringList faults;
    test::LayoutCheck check;
    check.pageScrollsSideways = !desktop;
    for (const QString& line : test::layoutFaults(root, check)) faults << state + QStringLiteral(": ") + line;
    return faults;
  }

  // Expects no fault but the known ones, and each known one of these pages
  // still seen (a mended one leaves the list).
  static void expectOnlyKnown(const QStringList& faults, const std::vector<KnownFault>& known,
                              const std::vector<PageVisit>& pages) {
    std::vector<bool> seen(known.size(), false);
    QStringList unknown;
    for (const QString& line : faults) {
      bool matched = false;
      const QString state = line.section(QStringLiteral(": "), 0, 0);
      for (std::size_t i = 0; i < known.size(); ++i) {
        if (state.contains(known[i].state) && line.contains(known[i].fault)) seen[i] = matched = true;
      }
      if (!matched) unknown << line;
    }
    EXPECT_TRUE(unknown.isEmpty()) << "faults not known:\n" << unknown.join(QLatin1Char('\n')).toStdString();
    for (std::size_t i = 0; i < known.size(); ++i) {
      const bool ours = std::any_of(pages.begin(), pages.end(), [&](const PageVisit& page) {
        return known[i].state.startsWith(QString::fromUtf8(page.name) + QLatin1Char('-'));
      });
      EXPECT_TRUE(seen[i] || !ours) << "mended, drop it from the known faults: " << known[i].state.toStdString()
                                    << " | " << known[i].fault.toStdString();
    }
  }

  QString folder;
};

TEST_F(LayoutTest, LotPages) {
  checkEvery({
      {"lots", "/lots", {}, {}},
      {"lot",
       "/lots/detail",
       QStringLiteral("sample-lot-03"),
       {{"delete", clickOn(QStringLiteral("Delete Lot"))},
        {"notes", clickOn(QStringLiteral("View Notes")), notesDrawer, closeNotesDrawer}}},
  });
}

TEST_F(LayoutTest, CommunityPages) {
  checkEvery({
      {"communities", "/community", {}, {dialogOf("New Community")}},
      {"community",
       "/community/detail",
       QVariant::fromValue<qlonglong>(10),
       {dialogOf("New Alias"), dialogOf("Add Builder"), dialogOf("Assign User"), dialogOf("Lot"), dialogOf("Range")}},
  });
}

TEST_F(LayoutTest, OrganisationPages) {
  checkEvery({
      {"builders", "/accounts", {}, {dialogOf("New Builder")}},
      {"builder",
       "/accounts/detail",
       QVariant::fromValue<qlonglong>(100),
       {dialogOf("New Community"), dialogOf("Add Division"), dialogOf("Remove division")}},
      {"divisions", "/division", {}, {dialogOf("New Division"), dialogOf("Add Market")}},
      {"markets", "/market", {}, {dialogOf("New Market")}},
  });
}

TEST_F(LayoutTest, AdminPages) {
  checkEvery({
      {"dashboard", "/dashboard", {}, {dialogOf("Lot stage report of a snapshot")}},
      {"users", "/users", {}, {dialogOf("Add User")}},
      {"teams", "/teams", {}, {dialogOf("Add Team")}},
  });
}

TEST_F(LayoutTest, TaskPages) {
  checkEvery({
      {"tasks", "/order-tasks", {}, {dialogOf("Task Filters")}},
      {"triggers", "/job-site-trigger", QVariant::fromValue<qlonglong>(1), {dialogOf("New Trigger")}},
  });
}

TEST_F(LayoutTest, ToolPages) {
  checkEvery({
      {"import", "/import", {}, {}},
      {"crawlers", "/crawlers", {}, {}},
      {"settings", "/settings", {}, {}},
  });
}

}  // namespace
}  // namespace veltrix
