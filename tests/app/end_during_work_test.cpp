// The client ended while its background work is under way, through the one
// way every end of the client takes once its event loop has stopped
// (endApplication): it returns soon, and no work of the thread pools is
// left running for the application object to outlive.

#include "app/startup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>

#include "app/veltrix_app.h"
#include "app_fixture.h"
#include "controllers/background.h"
#include "fake_service/fake_service.h"

namespace veltrix {
namespace {

// A call of the service that the client makes on its own once started
// signed in, held unanswered while the client ends.
struct HeldCall {
  const char* work;
  const char* method;
  const char* route;
};
void PrintTo(const HeldCall& call, std::ostream* out) { *out << call.work; }

class EndDuringWorkTest : public test::AppTest, public ::testing::WithParamInterface<HeldCall> {
 protected:
  void TearDown() override {
    // The stand-in lets the held call go as it stops.
    *released = true;
    AppTest::TearDown();
  }
  std::shared_ptr<std::atomic<bool>> released = std::make_shared<std::atomic<bool>>(false);
};

TEST_P(EndDuringWorkTest, TheClientEndsAtOnceWithNoWorkLeftRunning) {
  const HeldCall& call = GetParam();
  storeSampleSession();
  service.once(call.method, QLatin1String(call.route),
               FakeResponse::json("{}").when([released = released] { return released->load(); }));
  start();
  window->show();
  ASSERT_TRUE(test::waitUntil([&] { return !service.requestsTo(QLatin1String(call.route)).isEmpty(); }));
  endApplication();
  EXPECT_TRUE(backgroundWorkIdle());
  window = nullptr;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, EndDuringWorkTest,
                         ::testing::Values(
                             // Its answer is decoded on the waiting pool as it arrives.
                             HeldCall{"Sync", "GET", "/sync/fetch"},
                             // The archive is read on the shared pool once it is in.
                             HeldCall{"ThumbnailDownload", "GET", "/jobsite/note/thumbnails"}),
                         [](const ::testing::TestParamInfo<HeldCall>& info) { return std::string(info.param.work); });

}  // namespace
}  // namespace veltrix
