/*
 * Checks how a network report becomes a list of connection kinds, how a source set by hand
 * announces a change, and that the source backed by the system gives a non-empty answer before and
 * after it starts. The mapping is tested as a plain function on a table of reports, so it does not
 * depend on the machine's network.
 */
#include "platform/connectivity.h"

#include <QSignalSpy>

#include <thread>

#include <gtest/gtest.h>

namespace veltrix {
namespace {

using R = NetworkReport::Reachability;
using M = NetworkReport::Medium;

struct KindCase {
  const char* name;
  NetworkReport report;
  QList<ConnectionKind> expected;
};

// Disconnected wins over a known medium, so wifi that is down gives none. With no medium reported,
// whatever is not disconnected counts as ethernet, while a backend that reports its medium as
// unknown gives other.
TEST(ConnectivityKinds, FollowTheBackendsReport) {
  const KindCase cases[] = {
      {"no backend", {false, false, R::unknown, M::unknown}, {ConnectionKind::ethernet}},
      {"reachability only, online", {true, false, R::online, M::unknown}, {ConnectionKind::ethernet}},
      {"reachability only, local", {true, false, R::local, M::unknown}, {ConnectionKind::ethernet}},
      {"reachability only, down", {true, false, R::disconnected, M::unknown}, {ConnectionKind::none}},
      {"wifi", {true, true, R::online, M::wifi}, {ConnectionKind::wifi}},
      {"ethernet", {true, true, R::site, M::ethernet}, {ConnectionKind::ethernet}},
      {"cellular", {true, true, R::online, M::cellular}, {ConnectionKind::mobile}},
      {"bluetooth", {true, true, R::online, M::bluetooth}, {ConnectionKind::bluetooth}},
      {"unknown medium", {true, true, R::online, M::unknown}, {ConnectionKind::other}},
      {"medium but down", {true, true, R::disconnected, M::wifi}, {ConnectionKind::none}},
  };
  for (const auto& c : cases) EXPECT_EQ(connectionKindsFor(c.report), c.expected) << c.name;
}

TEST(ManualConnectivitySource, ReportsWhatTheTestSets) {
  ManualConnectivitySource source({ConnectionKind::none});
  // The spy is attached before the change, since it records just what is emitted from then on.
  QSignalSpy changes(&source, &ConnectivitySource::kindsChanged);
  source.setKinds({ConnectionKind::wifi, ConnectionKind::ethernet});
  // Two kinds set in one call make one signal.
  ASSERT_EQ(changes.size(), 1);
  EXPECT_EQ(source.currentKinds(), (QList<ConnectionKind>{ConnectionKind::wifi, ConnectionKind::ethernet}));
}

TEST(NetworkInformationSource, AnswersWithoutFailing) {
  NetworkInformationSource source;
  EXPECT_FALSE(source.currentKinds().isEmpty());
  // Before it starts it answers as where no backend exists.
  EXPECT_EQ(source.currentKinds(), QList<ConnectionKind>{ConnectionKind::ethernet});
  // Its slow part on another thread, as start-up runs it.
  std::thread([&source] { source.prepare(); }).join();
  // The join above ends prepare() before start() runs on this thread. The kinds now depend on the
  // machine, so the test asks just that there are some.
  source.start();
  EXPECT_FALSE(source.currentKinds().isEmpty());
  // A second start must leave the source still answering.
  source.start();
  EXPECT_FALSE(source.currentKinds().isEmpty());
}

}  // namespace
}  // namespace veltrix
