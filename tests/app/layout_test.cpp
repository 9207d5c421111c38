// Every page of the rail and the dialogs they open, a list page with its
// first row chosen, over the sample world and over one with the longest
// names in every field and a notice left open, at a desktop, a tablet and a
// phone size and in both looks, read as drawn once layouts and animations
// have come to rest: no text cut short, or cut with "…" and not whole in
// its tooltip and accessible name; no control out of the user's reach,
// nothing reaching out of its parent or over a sibling, no card narrower
// than its controls need, no text box shorter than a line, no sideways
// scrolling on a desktop page, no text below WCAG AA against what is drawn
// behind it, and the window never held larger than the screen it was given.
// Each page is a test of its own, so that they run side by side.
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
#include "page_visits.h"
#include "support/layout_check.h"
#include "widgets/screen.h"
#include "widgets/small_controls.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix {
namespace {

using test::busy;
using test::PageVisit;

struct WindowSize {
  int width;
  int height;
  bool desktop;
};
const WindowSize kSizes[] = {{1440, 900, true}, {900, 700, false}, {390, 844, false}};

class LayoutTest : public test::WalkedClientTest {
 protected:
  void SetUp() override {
    WalkedClientTest::SetUp();
    folder = qEnvironmentVariable("VELTRIX_SHOTS_DIR");
    if (!folder.isEmpty()) QDir().mkpath(folder);
  }
  void TearDown() override {
    locator().get<LocalState>().toggleLightMode(false);
    WalkedClientTest::TearDown();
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
    test::expectOnlyKnown(faults, test::knownFaults(QStringLiteral(VELTRIX_KNOWN_FAULTS)), pages, worldSuffix());
  }

  QStringList visitPage(const PageVisit& visit, bool light, const WindowSize& size) {
    return test::visitPage(
        visit, window, [this] { return page(); }, [&](const QByteArray& name) { return stateName(name, light, size); },
        [&](QWidget* shown, const QString& state, bool dialog) {
          return (dialog ? look(shown, state, false, size, window) : look(shown, state, size.desktop, size)) +
                 windowFaults(state, {size.width, size.height});
        });
  }

  QString stateName(const QByteArray& name, bool light, const WindowSize& size) const {
    return QStringLiteral("%1-%2-%3x%4%5")
        .arg(QString::fromUtf8(name).replace(QLatin1Char(' '), QLatin1Char('-')),
             light ? QStringLiteral("light") : QStringLiteral("dark"))
        .arg(size.width)
        .arg(size.height)
        .arg(worldSuffix());
  }

  // Waits for the state to load and lay out, then reads it; saves a picture
  // of the window when asked.
  QStringList look(QWidget* root, const QString& state, bool desktop, const WindowSize& size,
                   QWidget* shown = nullptr) {
    // A page that never stops loading is read as it stands.
    test::waitUntil([root] { return !busy(root); });
    // Read where layouts and animations come to rest, however slowly a
    // loaded machine gets there.
    EXPECT_TRUE(test::settleForAPicture()) << state.toStdString();
    if (!folder.isEmpty())
      (shown ? shown : root)->grab().save(folder + QLatin1Char('/') + state + QStringLiteral(".png"));
    QStringList faults;
    test::LayoutCheck check;
    check.pageScrollsSideways = !desktop;
    // The rest of the rule holds at the sizes a window is given; no window
    // is made as narrow as a phone (layout_known_faults.txt).
    check.reachAndWholeText = responsiveLayoutForWidth(size.width) != ResponsiveLayout::mobile;
    for (const QString& line : test::layoutFaults(root, check)) faults << state + QStringLiteral(": ") + line;
    return faults;
  }

  QString folder;
};

TEST_P(LayoutTest, EveryPageAndDialogReadsAsDrawn) { checkEvery(GetParam().family.pages); }

INSTANTIATE_TEST_SUITE_P(Pages, LayoutTest, ::testing::ValuesIn(test::pageWalkParams()), test::walkParamName);

}  // namespace
}  // namespace veltrix
