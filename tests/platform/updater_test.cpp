/*
 * Tests the updater from the inside out: version comparison, then picking an item from a feed,
 * then whole checks over HTTP, and last the handling of the resulting events. The HTTP tests share
 * a fixture whose loopback server plays the feed host. Each sets the handler and feed URL first,
 * then lets check() run one background check and judges the event it ends with.
 */
#include "platform/updater.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "platform/loopback_http_server.h"
#include "support/test_support.h"

namespace veltrix {
namespace {

// The newest item comes second and gives its version as an element, while the first gives it as an
// enclosure attribute. Compared as text, 1.9.0 would beat 1.10.2, so a wrong comparison shows up
// here.
const QByteArray kFeed = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
  <channel>
    <title>Veltrix</title>
    <item>
      <title>Version 1.9.0</title>
      <enclosure url="https://example.invalid/veltrix-1.9.0.msi" sparkle:version="1.9.0" length="0"/>
    </item>
    <item>
      <title>Version 1.10.2</title>
      <sparkle:version>1.10.2</sparkle:version>
      <enclosure url="https://example.invalid/veltrix-1.10.2.msi" length="0"/>
    </item>
    <item><title>No version</title></item>
  </channel>
</rss>)";

TEST(CompareVersions, ComparesPartsAsNumbers) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // Missing parts count as zero, so "1.2" equals "1.2.0". The result is matched exactly, so it
  // must be 1, 0 or -1 and not just have the right sign.
  const Case cases[] = {{"1.10.0", "1.9.9", 1}, {"1.2", "1.2.0", 0},        {"2.0.1", "2.0.10", -1},
                        {"1.0.0", "1.0.0", 0},  {"1.0.0-beta", "1.0.0", 1}, {"0.9", "1", -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(compareVersions(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.expected) << c.a << " vs " << c.b;
  }
}

TEST(Appcast, FindsTheNewestItemInElementsOrEnclosures) {
  const auto newest = newestAppcastItem(kFeed);
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->version, QStringLiteral("1.10.2"));
  EXPECT_EQ(newest->title, QStringLiteral("Version 1.10.2"));
  EXPECT_EQ(newest->downloadUrl, QUrl(QStringLiteral("https://example.invalid/veltrix-1.10.2.msi")));
}

TEST(Appcast, RejectsBrokenFeedsAndAcceptsEmptyOnes) {
  EXPECT_THROW(newestAppcastItem("<rss><channel><item>"), std::runtime_error);
  // This page is well-formed XML, so it has to be refused for not being a feed; a feed without
  // items is valid and yields nullopt.
  EXPECT_THROW(newestAppcastItem("<html><body>Not found</body></html>"), std::runtime_error);
  EXPECT_THROW(newestAppcastItem(""), std::runtime_error);
  EXPECT_EQ(newestAppcastItem("<rss><channel></channel></rss>"), std::nullopt);
}

class FeedUpdaterTest : public ::testing::Test {
 protected:
  // Checks once and returns the last event.
  UpdateEvent check(FeedUpdater& updater) {
    // The spy must exist before the check starts, or events sent during the call would be lost.
    QSignalSpy events(&updater, &Updater::updateEvent);
    updater.checkInBackground();
    // The server answers on this same thread, so the wait has to process events.
    EXPECT_TRUE(test::waitUntil([&] { return !updater.isChecking(); }));
    EXPECT_GE(events.size(), 1);
    // EXPECT_GE does not leave the function, so the empty case is handled here before last() is
    // called.
    return events.isEmpty() ? UpdateEvent{} : events.last().at(0).value<UpdateEvent>();
  }
  // Each test gets a fresh fixture, so the request list starts empty and the port is its own.
  test::LoopbackHttpServer server;
};

TEST_F(FeedUpdaterTest, ReportsANewerVersion) {
  server.setHandler([](const test::HttpRequest&) { return test::HttpResponse{200, kFeed, "application/xml"}; });
  FeedUpdater updater(QStringLiteral("1.9.0"));
  updater.setFeedUrl(server.url(QStringLiteral("/appcast.xml")));
  const UpdateEvent event = check(updater);
  EXPECT_EQ(event.kind, UpdateEvent::Kind::updateAvailable);
  EXPECT_EQ(event.version, QStringLiteral("1.10.2"));
  // Stops the test here if no request came, before the list is indexed.
  ASSERT_EQ(server.requests().size(), 1);
  EXPECT_EQ(server.requests()[0].path, QByteArray("/appcast.xml"));
}

TEST_F(FeedUpdaterTest, ReportsNothingNewForTheSameOrALaterVersion) {
  server.setHandler([](const test::HttpRequest&) { return test::HttpResponse{200, kFeed, "application/xml"}; });
  // Covers both sides of the limit: equal to the feed's newest version, and above it.
  for (const char* current : {"1.10.2", "2.0.0"}) {
    FeedUpdater updater(QString::fromUtf8(current));
    updater.setFeedUrl(server.url(QStringLiteral("/appcast.xml")));
    EXPECT_EQ(check(updater).kind, UpdateEvent::Kind::updateNotAvailable) << current;
  }
}

TEST_F(FeedUpdaterTest, ReportsFailuresAsErrorEvents) {
  // One path fails by its HTTP status; the other succeeds with 200, so only reading the body can
  // reveal the failure.
  server.setHandler([](const test::HttpRequest& request) {
    if (request.path == "/missing") return test::HttpResponse{404, "nope"};
    return test::HttpResponse{200, "<html>captive portal</html>", "text/html"};
  });
  for (const QString& path : {QStringLiteral("/missing"), QStringLiteral("/portal")}) {
    FeedUpdater updater(QStringLiteral("1.0.0"));
    updater.setFeedUrl(server.url(path));
    const UpdateEvent event = check(updater);
    EXPECT_EQ(event.kind, UpdateEvent::Kind::error) << path.toStdString();
    EXPECT_FALSE(event.message.isEmpty());
  }
}

TEST_F(FeedUpdaterTest, ReportsAnUnreachableFeed) {
  QUrl closed = server.url(QStringLiteral("/appcast.xml"));
  closed.setPort(1);  // nothing listens on port 1 of the loopback
  FeedUpdater updater(QStringLiteral("1.0.0"));
  updater.setFeedUrl(closed);
  EXPECT_EQ(check(updater).kind, UpdateEvent::Kind::error);
}

TEST(UpdateEvents, OnlyTheQuitEventEndsTheProgram) {
  int quits = 0;
  // None of these five kinds may call the quit callback; the sixth, below, must call it exactly
  // once.
  for (auto kind : {UpdateEvent::Kind::error, UpdateEvent::Kind::checkingForUpdate, UpdateEvent::Kind::updateAvailable,
                    UpdateEvent::Kind::updateNotAvailable, UpdateEvent::Kind::updateDownloaded}) {
    handleUpdateEvent({kind, {}, {}}, [&] { ++quits; });
  }
  EXPECT_EQ(quits, 0);
  handleUpdateEvent({UpdateEvent::Kind::beforeQuitForUpdate, {}, {}}, [&] { ++quits; });
  EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace veltrix
