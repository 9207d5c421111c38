// The stand-in service itself: routing, recording, keep-alive and scripted faults.

#include "fake_service/fake_service.h"
#include "support/test_support.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace veltrix::test {
namespace {

// Drives FakeService over local connections and checks that its answers and its record of requests
// match what was scripted and sent. Tests script routes with on() or once(), send through fetch(),
// and then look at service.requests() or service.last(). fetch() waits for Qt's reply to finish
// and copies it into a Fetched, which stays usable once the reply is gone. The fixture gives each
// test its own service and client, so request indexes and connection counts start afresh.
struct Fetched {
  int status = 0;
  QByteArray body;
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  QByteArray header(const QByteArray&) const;
  QList<QNetworkReply::RawHeaderPair> headers;
};

Fetched fetch(QNetworkAccessManager& nam, const QByteArray& method, const QString& url, QByteArray body = {},
              QList<QPair<QByteArray, QByteArray>> headers = {}) {
  QNetworkRequest request{QUrl(url)};
  for (const auto& [k, v] : headers) request.setRawHeader(k, v);
  QNetworkReply* reply = nam.sendCustomRequest(request, method, body);
  // An EXPECT, since gtest's ASSERT macros need a function that returns void. After a time-out the
  // function goes on and returns whatever has arrived.
  EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
  Fetched out;
  // Without a status line the attribute is an invalid QVariant, which toInt() turns into 0.
  out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  out.body = reply->readAll();
  out.error = reply->error();
  out.headers = reply->rawHeaderPairs();
  reply->deleteLater();
  return out;
}

class FakeServiceTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps gtest from running the test body against a service that did not
  // start.
  void SetUp() override { ASSERT_TRUE(service.start()); }
  FakeService service;
  // Declared after the service, so it is destroyed first.
  QNetworkAccessManager nam;
};

TEST_F(FakeServiceTest, AnswersRoutesAndRecordsRequestsInOrder) {
  service.on("GET", "/sync/fetch", FakeResponse::json(R"({"results":[]})").header("x-veltrix-roles", "[1]"));
  service.on("POST", "/sync/ack", FakeResponse::json("true"));

  auto first = fetch(nam, "GET", service.baseUrl() + "/sync/fetch?last_update=2024-05-01T14%3A03%3A07.000Z&a=x+y%2Bz",
                     {}, {{"Authorization", "Bearer t"}});
  auto second = fetch(nam, "POST", service.baseUrl() + "/sync/ack", "[1,2]", {{"Content-Type", "application/json"}});
  // No route is scripted for this one; it is answered with 404 but still recorded as the third
  // request.
  auto missing = fetch(nam, "GET", service.baseUrl() + "/nowhere");

  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body, R"({"results":[]})");
  EXPECT_EQ(second.status, 200);
  EXPECT_EQ(missing.status, 404);

  ASSERT_EQ(service.requests().size(), 3);
  const auto& r0 = service.requests()[0];
  EXPECT_EQ(r0.index, 0);
  EXPECT_EQ(r0.method, "GET");
  // The path is kept as sent, with the /v1 of the base address, while the route drops that prefix
  // and has the form given to on().
  EXPECT_EQ(r0.path, "/v1/sync/fetch");
  EXPECT_EQ(r0.route, "/sync/fetch");
  EXPECT_EQ(r0.queryValue("last_update"), "2024-05-01T14:03:07.000Z");
  EXPECT_EQ(r0.queryValue("a"), "x y+z");  // a raw "+" reads as a blank
  // Asked for in lower case here and in mixed case for Content-Type below, so the lookup must not
  // depend on the case.
  EXPECT_EQ(r0.header("authorization"), "Bearer t");
  const auto& r1 = service.requests()[1];
  EXPECT_EQ(r1.body, "[1,2]");
  EXPECT_EQ(r1.header("Content-Type"), "application/json");
  EXPECT_EQ(service.requests()[2].route, "/nowhere");
  // Keep-alive: the three requests share one connection.
  EXPECT_EQ(service.connectionCount(), 1);
}

TEST_F(FakeServiceTest, QueuedAnswersComeBeforeTheStandingOne) {
  service.on("POST", "/x", FakeResponse::json("2"));
  // Queued after the standing answer was set, yet used first and only once: the replies are 500,
  // then "2", then "2" again.
  service.once("POST", "/x", FakeResponse::json("1", 500));
  EXPECT_EQ(fetch(nam, "POST", service.baseUrl() + "/x").status, 500);
  EXPECT_EQ(fetch(nam, "POST", service.baseUrl() + "/x").body, "2");
  EXPECT_EQ(fetch(nam, "POST", service.baseUrl() + "/x").body, "2");
}

TEST_F(FakeServiceTest, ClosesBeforeHeadersAndMidBodyWhenScripted) {
  FakeResponse close;
  close.closeBeforeHeaders = true;
  // A standing answer, so a repeat that Qt might send by itself is closed in the same way.
  service.on("POST", "/closed", close);
  FakeResponse cut = FakeResponse::json(QByteArray(200, 'x'));
  cut.closeMidBody = true;
  service.on("POST", "/cut", cut);

  const auto closed = fetch(nam, "POST", service.baseUrl() + "/closed", "{}");
  EXPECT_EQ(closed.error, QNetworkReply::RemoteHostClosedError);
  EXPECT_EQ(closed.status, 0);
  const auto partial = fetch(nam, "POST", service.baseUrl() + "/cut", "{}");
  EXPECT_NE(partial.error, QNetworkReply::NoError);
  // The status line got through before the body was cut, so the status is 200 although the call
  // failed.
  EXPECT_EQ(partial.status, 200);
}

TEST_F(FakeServiceTest, ParsesFormsMultipartAndChunkedBodies) {
  service.on("POST", "/echo", FakeResponse::empty());
  fetch(nam, "POST", service.baseUrl() + "/echo", "a=1%262&b=x+y",
        {{"Content-Type", "application/x-www-form-urlencoded"}});
  // The pairs must be split before they are decoded: "1%262" becomes the value "1&2" and not the
  // start of a third pair.
  const auto form = service.last().form();
  ASSERT_EQ(form.size(), 2);
  EXPECT_EQ(form[0], (QPair<QString, QString>{"a", "1&2"}));
  EXPECT_EQ(form[1], (QPair<QString, QString>{"b", "x y"}));

  // The boundary is quoted in the header below but bare in the body, so its quotes have to be
  // removed. The line break before each delimiter belongs to the delimiter, which leaves "A1" and
  // the two bytes as the exact data.
  const QByteArray multipart =
      "--XyZ\r\nContent-Disposition: form-data; name=\"id\"\r\n\r\nA1\r\n"
      "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"file\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\n\x01\x02\r\n--XyZ--\r\n";
  fetch(nam, "POST", service.baseUrl() + "/echo", multipart,
        {{"Content-Type", "multipart/form-data; boundary=\"XyZ\""}});
  const auto parts = service.last().multipart();
  ASSERT_EQ(parts.size(), 2);
  EXPECT_EQ(parts[0].name, "id");
  EXPECT_EQ(parts[0].data, "A1");
  // A part without a filename has no value here, as distinct from an empty name.
  EXPECT_FALSE(parts[0].fileName.has_value());
  EXPECT_EQ(parts[1].name, "file");
  EXPECT_EQ(parts[1].fileName, QByteArray("file"));
  EXPECT_EQ(parts[1].contentType, "application/octet-stream");
  EXPECT_EQ(parts[1].data, QByteArray("\x01\x02"));

  // A raw client: two pipelined requests, the first chunked, on one connection.
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, service.port());
  ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
  // Both requests go out in one write, so the bytes after the closing 0 chunk must be kept as the
  // start of the next request. The chunks of 3 and 2 bytes join to "abcde".
  socket.write(
      "POST /v1/echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n"
      "GET /v1/echo HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  // Two requests were sent through fetch() above, so the raw ones are numbers 2 and 3.
  ASSERT_TRUE(waitUntil([&] { return service.requests().size() == 4; }));
  EXPECT_EQ(service.requests()[2].body,
            "abc"
            "de");
  EXPECT_EQ(service.requests()[3].method, "GET");
  EXPECT_EQ(service.requests()[3].connection, service.requests()[2].connection);
}

}  // namespace
}  // namespace veltrix::test
