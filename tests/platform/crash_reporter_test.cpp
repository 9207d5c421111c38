/*
 * Checks which errors become crash reports, how a report address is split into an endpoint and a
 * key, and what the HTTP reporter sends. The fixture points a reporter at a loopback server, and
 * its tests wait for the reporter's signals before they read the request the server recorded.
 * Starting the reporter also routes uncaught errors to it through a global handler, which is
 * cleared after each test.
 */
#include "platform/crash_reporter.h"

#include "core/disk_full.h"

#include <QSignalSpy>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/async.h"
#include "platform/loopback_http_server.h"
#include "support/test_support.h"

namespace veltrix {
namespace {

struct NetworkDown : std::runtime_error {
  NetworkDown() : std::runtime_error("Connection refused") {}
};

// An exception_ptr cannot be inspected directly, so the error is rethrown and caught by type. The
// catch-all keeps other errors from escaping the filter.
bool isNetworkDown(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const NetworkDown&) {
    return true;
  } catch (...) {
    return false;
  }
}

// Taking the exception by its own type keeps that type in the pointer, so a NetworkDown can still
// be caught as one.
std::exception_ptr errorOf(auto exception) { return std::make_exception_ptr(exception); }

TEST(CrashReportFilter, DropsNetworkFailuresAndAFullDiskOnly) {
  EXPECT_FALSE(shouldSendError(errorOf(NetworkDown()), isNetworkDown));
  EXPECT_FALSE(shouldSendError(errorOf(DiskFullError("no room")), isNetworkDown));
  // A full disk is dropped even without a filter, whereas a network failure is dropped only if the
  // filter recognises it: with an empty filter NetworkDown is sent.
  EXPECT_FALSE(shouldSendError(errorOf(DiskFullError("no room")), {}));
  EXPECT_TRUE(shouldSendError(errorOf(std::runtime_error("bad json")), isNetworkDown));
  EXPECT_TRUE(shouldSendError(errorOf(NetworkDown()), {}));
  // A filter that throws counts as no match, so the error is still reported and the filter's own
  // exception does not get out.
  const auto throwingFilter = [](std::exception_ptr) -> bool { throw std::logic_error("filter broke"); };
  EXPECT_TRUE(shouldSendError(errorOf(NetworkDown()), throwingFilter));
}

TEST(CrashReportAddress, NamesTheEnvelopeEndpoint) {
  const auto plain = parseCrashReportAddress(QStringLiteral("https://abc123@reports.example.com/42"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->envelopeUrl.toString(), QStringLiteral("https://reports.example.com/api/42/envelope/"));
  EXPECT_EQ(plain->publicKey, QStringLiteral("abc123"));

  // The last path segment is the project and what precedes it stays in front of "api": /sub/7
  // becomes /sub/api/7/envelope/, with the port kept.
  const auto withPath = parseCrashReportAddress(QStringLiteral("http://k@127.0.0.1:9000/sub/7"));
  ASSERT_TRUE(withPath);
  EXPECT_EQ(withPath->envelopeUrl.toString(), QStringLiteral("http://127.0.0.1:9000/sub/api/7/envelope/"));

  // In turn: empty text, no address at all, no key, no project, and a scheme other than http or
  // https.
  for (const char* bad :
       {"", "not an address", "https://reports.example.com/42", "https://k@reports.example.com/", "ftp://k@host/1"}) {
    EXPECT_EQ(parseCrashReportAddress(QString::fromUtf8(bad)), std::nullopt) << bad;
  }
}

class HttpCrashReporterTest : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so the global handler is gone while the
  // reporter still exists.
  void TearDown() override { setUncaughtErrorHandler({}); }
  void startReporter(const QString& address) {
    reporter.start({address, QStringLiteral("1.2.3"), isNetworkDown}, [this] { ++started; });
  }
  // The key goes in as the user name and 5 is the project, which is why the request is expected at
  // /api/5/envelope/.
  QString address() const {
    QUrl url = server.url(QStringLiteral("/5"));
    url.setUserName(QStringLiteral("publickey"));
    return url.toString();
  }
  // An envelope is a series of lines: its header, the item's header, then the event, hence index
  // 2. Call it after a request has arrived, since last() needs a non-empty list.
  nlohmann::json lastEvent() const {
    const QList<QByteArray> lines = server.requests().last().body.split('\n');
    return nlohmann::json::parse(lines.value(2).toStdString());
  }

  test::LoopbackHttpServer server;
  HttpCrashReporter reporter;
  int started = 0;
};

TEST_F(HttpCrashReporterTest, WithoutAnAddressIsOffButStillStartsTheApplication) {
  startReporter({});
  EXPECT_EQ(started, 1);
  EXPECT_FALSE(reporter.isEnabled());
  reporter.capture(errorOf(std::runtime_error("x")));
  // No signal marks a report that is not sent, so the test lets some time pass before it looks at
  // the server.
  test::passAQuietSpell();
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(HttpCrashReporterTest, SendsAnEventNamingTheUser) {
  startReporter(address());
  ASSERT_TRUE(reporter.isEnabled());
  reporter.setUser(CrashUser{QStringLiteral("jdoe"), QStringLiteral("jdoe@example.com")});
  QSignalSpy sent(&reporter, &HttpCrashReporter::reportSent);
  reporter.capture(errorOf(std::runtime_error("decoding failed")));
  ASSERT_TRUE(test::waitUntil([&] { return sent.size() == 1; }));
  EXPECT_TRUE(sent[0][0].toBool());

  const auto& request = server.requests().last();
  EXPECT_EQ(request.path, QByteArray("/api/5/envelope/"));
  EXPECT_TRUE(request.headers.value("x-sentry-auth").contains("sentry_key=publickey"));
  const auto event = lastEvent();
  EXPECT_EQ(event["user"]["id"], "jdoe");
  EXPECT_EQ(event["user"]["email"], "jdoe@example.com");
  EXPECT_EQ(event["release"], "1.2.3");
  EXPECT_EQ(event["exception"]["values"][0]["value"], "decoding failed");

  // Clearing the user must drop the whole "user" object from later events.
  reporter.setUser(std::nullopt);
  reporter.capture(errorOf(std::runtime_error("again")));
  ASSERT_TRUE(test::waitUntil([&] { return sent.size() == 2; }));
  EXPECT_FALSE(lastEvent().contains("user"));
}

TEST_F(HttpCrashReporterTest, DropsNetworkFailuresAndCatchesUncaughtErrors) {
  startReporter(address());
  QSignalSpy dropped(&reporter, &HttpCrashReporter::reportDropped);
  QSignalSpy sent(&reporter, &HttpCrashReporter::reportSent);
  reportUncaughtError(errorOf(NetworkDown()));
  // Checked without waiting: the decision to drop is made within the call.
  EXPECT_EQ(dropped.size(), 1);
  reportUncaughtError(errorOf(std::logic_error("page broke")));
  ASSERT_TRUE(test::waitUntil([&] { return sent.size() == 1; }));
  // One request for two errors shows that the network failure did not reach the server.
  EXPECT_EQ(server.requests().size(), 1);
  EXPECT_EQ(lastEvent()["exception"]["values"][0]["value"], "page broke");
}

}  // namespace
}  // namespace veltrix
