#include "controllers/local_state.h"

#include <gtest/gtest.h>

#include "harness/test_support.h"

namespace veltrix {
namespace {

using namespace std::chrono_literals;

struct KindsCase {
  const char* name;
  QList<ConnectionKind> kinds;
  ConnectionKind expected;
};

TEST(LocalStateConnectivity, PicksTheBestKindAndOnlyTheThreeLinksCountAsOnline) {
  const KindsCase cases[] = {
      {"wifi and ethernet", {ConnectionKind::wifi, ConnectionKind::ethernet}, ConnectionKind::ethernet},
      {"mobile and wifi", {ConnectionKind::mobile, ConnectionKind::wifi}, ConnectionKind::wifi},
      {"mobile", {ConnectionKind::mobile}, ConnectionKind::mobile},
      {"vpn alone", {ConnectionKind::vpn}, ConnectionKind::none},
      {"bluetooth alone", {ConnectionKind::bluetooth}, ConnectionKind::none},
      {"nothing", {}, ConnectionKind::none},
  };
  for (const auto& c : cases) {
    LocalState state({}, std::make_shared<ManualConnectivitySource>(c.kinds));
    EXPECT_EQ(state.lastConnectionKind(), c.expected) << c.name;
    EXPECT_EQ(state.isOnline.get(), c.expected != ConnectionKind::none) << c.name;
  }
}

TEST(LocalStateConnectivity, AppliesOnlyTheLastOfQuickChanges) {
  auto source = std::make_shared<ManualConnectivitySource>(QList<ConnectionKind>{ConnectionKind::none});
  LocalState state({}, source, 200ms);
  EXPECT_FALSE(state.isOnline.get());
  int updates = 0;
  auto watch = state.isOnline.watch([&](const bool&) { ++updates; });
  source->setKinds({ConnectionKind::wifi});
  source->setKinds({ConnectionKind::none});
  source->setKinds({ConnectionKind::ethernet});
  EXPECT_FALSE(state.isOnline.get());  // nothing applied before the quiet time
  ASSERT_TRUE(test::waitUntil([&] { return state.isOnline.get(); }));
  EXPECT_EQ(state.lastConnectionKind(), ConnectionKind::ethernet);
  test::spinFor(300ms);
  EXPECT_EQ(updates, 1);
}

TEST(LocalStateConnectivity, GoesOfflineWhenTheLinkDrops) {
  auto source = std::make_shared<ManualConnectivitySource>(QList<ConnectionKind>{ConnectionKind::wifi});
  LocalState state({}, source, 10ms);
  ASSERT_TRUE(state.isOnline.get());
  source->setKinds({ConnectionKind::none});
  ASSERT_TRUE(test::waitUntil([&] { return !state.isOnline.get(); }));
}

}  // namespace
}  // namespace veltrix
