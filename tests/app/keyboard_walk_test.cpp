// Every page of the rail and the dialogs they open, over the sample world
// and over one with the longest names and a notice left open, at a desktop
// and a tablet size, walked with the keyboard as its user does
// (support/accessibility_check.h): every control named and reached, Tab and
// Shift+Tab through what is drawn and in the order it is read, the frame's
// controls before or after the page's, and the window never held larger
// than the screen it was given.

#include <QApplication>
#include <QByteArray>

#include <gtest/gtest.h>

#include <vector>

#include "app/veltrix_app.h"
#include "app_fixture.h"
#include "controllers/local_state.h"
#include "controllers/route_rules.h"
#include "controllers/sync_service.h"
#include "core/service_locator.h"
#include "page_visits.h"
#include "support/accessibility_check.h"
#include "support/layout_check.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix {
namespace {

struct WalkSize {
  int width;
  int height;
};
const WalkSize kWalkSizes[] = {{1440, 900}, {900, 700}};

class KeyboardWalkTest : public test::WalkedClientTest {
 protected:
  // Walks each page and dialog at both sizes and expects no faults but the
  // known ones, each still seen.
  void walkEvery(const std::vector<test::PageVisit>& pages) {
    QStringList faults;
    for (const WalkSize& size : kWalkSizes) {
      window->resize(size.width, size.height);
      for (const test::PageVisit& visit : pages) {
        faults << test::visitPage(
            visit, window, [this] { return page(); },
            [&](const QByteArray& name) {
              return QStringLiteral("%1-%2x%3%4")
                  .arg(QString::fromUtf8(name).replace(QLatin1Char(' '), QLatin1Char('-')))
                  .arg(size.width)
                  .arg(size.height)
                  .arg(worldSuffix());
            },
            [&](QWidget* shown, const QString& state, bool dialog) {
              return walk(dialog ? shown : page(), state) + windowFaults(state, {size.width, size.height});
            });
      }
    }
    test::expectOnlyKnown(faults, test::knownFaults(QStringLiteral(VELTRIX_KNOWN_FAULTS)), pages, worldSuffix());
  }

  QStringList walk(QWidget* root, const QString& state) {
    // A page that never stops loading is walked as it stands.
    test::waitUntil([root] { return !test::busy(root); });
    EXPECT_TRUE(test::settleLayouts()) << state.toStdString();
    QStringList faults;
    for (const QString& line : test::controlsWithoutAccessibleName(root) + test::tabOrderFaults(root)) {
      faults << state + QStringLiteral(": ") + line;
    }
    return faults;
  }
};

TEST_P(KeyboardWalkTest, EveryPageAndDialogWalksByKeys) { walkEvery(GetParam().family.pages); }

// A page of the frame that no family visits would be walked by neither this
// test nor the layout test, and nothing else would say so.
TEST(PageFamiliesTable, VisitEveryPageOfTheFrame) {
  for (const RouteRule& rule : routeRules()) {
    if (!rule.framed) continue;
    bool visited = false;
    for (const test::PageFamily& family : test::pageFamilies()) {
      for (const test::PageVisit& visit : family.pages) visited = visited || QByteArray(visit.path) == rule.path;
    }
    EXPECT_TRUE(visited) << rule.path
                         << " is in the route table but no family of pageFamilies() (tests/app/page_visits.cpp) visits"
                            " it: add it there with the sample record its page opens on and its dialogs";
  }
}

INSTANTIATE_TEST_SUITE_P(Families, KeyboardWalkTest, ::testing::ValuesIn(test::walkParams()), test::walkParamName);

}  // namespace
}  // namespace veltrix
