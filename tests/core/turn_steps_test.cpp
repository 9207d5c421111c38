// The UI's steps a turn apart: in the order asked, those whose context has
// gone dropped, and each after what the window system queued while the
// loop was held.

#include <QElapsedTimer>
#include <QObject>
#include <QResizeEvent>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "core/turn_steps.h"
#include "support/test_support.h"

using namespace veltrix;

namespace {

// Counts the sizes the window system hands it.
class ResizeCountingWindow : public QWindow {
 public:
  int resizes = 0;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    ++resizes;
    QWindow::resizeEvent(event);
  }
};

}  // namespace

TEST(TurnStepsTest, RunInTheOrderAskedAndDropThoseWhoseContextWent) {
  std::vector<int> ran;
  auto kept = std::make_unique<QObject>();
  auto gone = std::make_unique<QObject>();
  inALaterTurn(kept.get(), [&] { ran.push_back(1); });
  inALaterTurn(gone.get(), [&] { ran.push_back(2); });
  inALaterTurn(kept.get(), [&] { ran.push_back(3); });
  gone.reset();
  EXPECT_TRUE(ran.empty());
  ASSERT_TRUE(test::waitUntil([&] { return ran.size() == 2; }));
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

// A page's step that comes due while the loop is held (by the click that
// opened the page, say) lets the user's input queued meanwhile through
// first: a turn runs its due timers before the window system's queue.
TEST(TurnStepsTest, AStepWaitsForWhatTheWindowSystemQueuedMeanwhile) {
  ResizeCountingWindow window;
  window.resize(120, 80);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::kWaitLimitMs));
  ASSERT_TRUE(test::waitUntil([&] { return window.resizes > 0; }));
  const int before = window.resizes;
  std::optional<int> seenByTheStep;
  inALaterTurn(&window, [&] { seenByTheStep = window.resizes; });
  // Held past the step's time, however short the step's wait.
  constexpr int kHeldMs = 20;
  QElapsedTimer held;
  held.start();
  while (held.elapsed() < kHeldMs) {}
  window.resize(160, 90);
  ASSERT_EQ(window.resizes, before) << "the new size is to come through the window system's queue";
  ASSERT_TRUE(test::waitUntil([&] { return seenByTheStep.has_value(); }));
  EXPECT_GT(*seenByTheStep, before);
}
