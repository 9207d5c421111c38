// What goes over the wire when things go wrong: how many sends a failing call
// makes, when its time-outs start, which session a late 401 may end, and the
// limits on what an answer may hold.

#include "api/connection_slots.h"
#include "api/crawler_api.h"
#include "api/network_failure.h"
#include "api/veltrix_interceptor.h"
#include "core/async.h"
#include "support/api_test_support.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <sqlite3.h>

namespace veltrix::test {
namespace {

using api::HttpErrorKind;
using api::RequestBody;

FakeResponse closingBeforeHeaders() {
  FakeResponse r;
  r.closeBeforeHeaders = true;
  return r;
}

api::RequestOptions withJson(api::RequestOptions options, QByteArray json) {
  options.body.kind = RequestBody::Kind::Json;
  options.body.bytes = std::move(json);
  options.contentType = "application/json";
  return options;
}

// Qt re-sends on its own a request whose connection closed before the answer;
// on top of the client's one re-send that made three or more sends of a call.
TEST_F(ApiTest, ACallClosedBeforeItsHeadersGoesOutExactlyTwice) {
  service.on("POST", "/sync/ack", closingBeforeHeaders());
  service.on("POST", "/jobsite/delete", closingBeforeHeaders());
  service.on("GET", "/sync/fetch", closingBeforeHeaders());
  const api::RequestOptions calls[] = {
      withJson(request("POST", "/sync/ack"), "[1,2]"),
      request("POST", "/jobsite/delete"),
      request("GET", "/sync/fetch"),
  };
  for (const auto& call : calls) {
    SCOPED_TRACE(call.path.toStdString());
    const auto error = sendFailing(call);
    ASSERT_TRUE(error.cause());
    EXPECT_EQ(error.cause()->message, QLatin1String(api::kClosedBeforeHeaders));
    EXPECT_EQ(service.requestsTo(call.path).size(), 2);
  }
}

// A server on a thread of its own with blocking sockets, so its timing is
// that of a separate process, not of the test's event loop: it reads each
// request's headers and its body (whole, or only the first `bodyBytes` of
// it), counts the request by its target, and closes the connection without
// answering.
class ClosingServer {
 public:
  explicit ClosingServer(std::optional<qint64> bodyBytes = std::nullopt) : bodyBytes_(bodyBytes) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), length), 0);
    EXPECT_EQ(::listen(listener_, 16), 0);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~ClosingServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/v1").arg(port_); }
  int count(const QByteArray& target) const {
    std::lock_guard lock(mutex_);
    const auto it = counts_.find(target);
    return it == counts_.end() ? 0 : it->second;
  }

 private:
  // Waits up to `ms` for `fd` to be readable.
  static bool readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
  }
  void serve() {
    while (!stop_) {
      if (!readable(listener_, 20)) continue;
      const int connection = ::accept(listener_, nullptr, nullptr);
      if (connection < 0) continue;
      if (const auto target = readRequest(connection, bodyBytes_)) {
        std::lock_guard lock(mutex_);
        ++counts_[*target];
      }
      ::shutdown(connection, SHUT_RDWR);
      ::close(connection);
    }
  }
  // The request line's path once the headers and the announced body (or
  // the first `bodyBytes` of it) are in.
  static std::optional<QByteArray> readRequest(int connection, std::optional<qint64> bodyBytes) {
    QByteArray data;
    char chunk[4096];
    qsizetype end = -1;
    qint64 length = 0;
    while (true) {
      if (end < 0 && (end = data.indexOf("\r\n\r\n")) >= 0) {
        for (const QByteArray& line : data.left(end).split('\n')) {
          if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
        }
        if (bodyBytes) length = std::min(length, *bodyBytes);
      }
      if (end >= 0 && data.size() >= end + 4 + length)
        return data.left(data.indexOf("\r\n")).split(' ').value(1).split('?').value(0);
      if (!readable(connection, 2000)) return std::nullopt;
      const ssize_t n = ::recv(connection, chunk, sizeof chunk, 0);
      if (n <= 0) return std::nullopt;
      data.append(chunk, qsizetype(n));
    }
  }

  std::optional<qint64> bodyBytes_;
  int listener_ = -1;
  quint16 port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::map<QByteArray, int> counts_;
};

// Qt re-sends a request on its own when its connection closes before the
// answer, depending on when it sees the close; with the client's one re-send
// that made three sends of one call, so a team could be made twice.
TEST_F(ApiTest, NoCallGoesOutMoreThanTwiceWhenTheServiceClosesItsConnection) {
  ClosingServer server;
  QTemporaryDir dir;
  const QString photo = writeFile(dir.filePath("photo.jpg"), QByteArray(64 * 1024, 'j'));
  auto upload = request("POST", "/jobsite/note/attachment/upload");
  upload.body.kind = RequestBody::Kind::Multipart;
  upload.contentType = "multipart/form-data";
  upload.body.multipart = {api::MultipartField::file("file", photo)};
  auto withQuery = [](api::RequestOptions options, const char* key, const char* value) {
    options.query.append({QString::fromLatin1(key), QString::fromLatin1(value)});
    return options;
  };
  const api::RequestOptions calls[] = {
      request("GET", "/sync/fetch"),
      withQuery(request("POST", "/team/new"), "team_name", "Crew"),
      withQuery(request("POST", "/jobsite/delete"), "job_site_id", "7"),
      request("DELETE", "/team/user"),
      withJson(request("POST", "/sync/ack"), "[1,2]"),
      upload,
  };
  // The close races Qt's own handling; a few rounds meet both orders.
  for (int round = 0; round < 4; ++round) {
    for (auto call : calls) {
      SCOPED_TRACE(call.path.toStdString());
      call.baseUrl = server.baseUrl();
      const QByteArray path = "/v1" + call.path.toUtf8();
      const int before = server.count(path);
      sendFailing(call);
      // Each send is counted before its connection closes, so before the call ends.
      const int sends = server.count(path) - before;
      EXPECT_GE(sends, 1);
      EXPECT_LE(sends, 2);
    }
  }
}

// Whether Qt sees a dropped connection as closed, reset or unable to re-send
// depends on when the close reaches it. Before any answer every one of those
// is a network failure, or the outbox counts some drops of an upload and
// gives its photo up after ten of them.
TEST_F(ApiTest, AConnectionDroppedBeforeAnyAnswerIsANetworkFailureEveryTime) {
  QTemporaryDir dir;
  const QString photo = writeFile(dir.filePath("photo.jpg"), QByteArray(4 * 1024 * 1024, 'j'));
  auto upload = request("POST", "/jobsite/note/attachment/upload");
  upload.body.kind = RequestBody::Kind::Multipart;
  upload.contentType = "multipart/form-data";
  upload.body.multipart = {api::MultipartField::text("job_site_note_attachment_id_external", "a-1"),
                           api::MultipartField::file("file", photo)};
  const api::RequestOptions calls[] = {
      upload,
      withJson(request("POST", "/jobsite/update"), "[" + QByteArray(2 * 1024 * 1024, '1') + "]"),
      withJson(request("POST", "/sync/ack"), "[1,2]"),
  };
  const struct {
    const char* moment;
    std::optional<qint64> bodyBytes;
  } moments[] = {
      {"mid-body of the request", 16 * 1024},
      {"after the request, before any answer byte", std::nullopt},
  };
  for (const auto& m : moments) {
    SCOPED_TRACE(m.moment);
    ClosingServer server(m.bodyBytes);
    for (int round = 0; round < 8; ++round) {
      for (auto call : calls) {
        SCOPED_TRACE(call.path.toStdString());
        call.baseUrl = server.baseUrl();
        const auto error = sendFailing(call);
        EXPECT_TRUE(api::isNetworkFailure(error)) << error.what();
      }
    }
  }
}

TEST_F(ApiTest, AMultipartUploadGoesOutOnceEvenWhenItsConnectionCloses) {
  QTemporaryDir dir;
  const QString path = writeFile(dir.filePath("photo.jpg"), QByteArray(200 * 1024, 'j'));
  service.on("POST", "/jobsite/note/attachment/upload", closingBeforeHeaders());
  auto options = request("POST", "/jobsite/note/attachment/upload");
  options.body.kind = RequestBody::Kind::Multipart;
  options.contentType = "multipart/form-data";
  options.body.multipart = {api::MultipartField::text("job_site_note_attachment_id_external", "a-1"),
                            api::MultipartField::file("file", path)};
  const auto error = sendFailing(options);
  EXPECT_EQ(error.cause()->message, QLatin1String(api::kClosedBeforeHeaders));
  EXPECT_EQ(service.requestsTo("/jobsite/note/attachment/upload").size(), 1);

  // Streamed from the file, whole, when the service answers.
  service.on("POST", "/jobsite/note/attachment/upload", FakeResponse::json(R"({"success":true})"));
  send(options);
  const auto parts = service.last().multipart();
  ASSERT_EQ(parts.size(), 2);
  EXPECT_EQ(parts[0].name, "job_site_note_attachment_id_external");
  EXPECT_EQ(parts[0].data, "a-1");
  EXPECT_EQ(parts[1].fileName, QByteArray("file"));
  EXPECT_EQ(parts[1].contentType, "application/octet-stream");
  EXPECT_EQ(parts[1].data, QByteArray(200 * 1024, 'j'));
}

// Qt keeps six connections per host and queues the rest; a queued call used to
// spend its connect time-out in that queue and fail without being sent.
TEST_F(ApiTest, TheConnectTimeOutRunsFromTheRealSend) {
  service.on("POST", "/slow", FakeResponse::json("{}").after(1600ms));
  constexpr int kCalls = 8;
  int succeeded = 0;
  int failed = 0;
  for (int i = 0; i < kCalls; ++i) {
    auto options = withJson(request("POST", "/slow"), "[1]");
    options.connectTimeout = 800ms;
    spawn([](api::VeltrixApi& api, api::RequestOptions options, int& ok, int& bad) -> QCoro::Task<> {
      try {
        auto call = api.client().fetch(std::move(options));
        co_await std::move(call);
        ++ok;
      } catch (const api::HttpClientError&) {
        ++bad;
      }
    }(*api, options, succeeded, failed));
  }
  ASSERT_TRUE(waitUntil([&] { return succeeded + failed == kCalls; }));
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(service.requestsTo("/slow").size(), kCalls);
}

// Over plain http a call without a body used to keep its connect time-out
// running until the answer, so a slow answer failed as a connect failure.
TEST_F(ApiTest, ASlowAnswerToACallWithoutABodyIsNotAConnectTimeOut) {
  service.on("GET", "/slow", FakeResponse::json("{}").after(900ms));
  service.on("DELETE", "/slow", FakeResponse::json("{}").after(900ms));
  for (const char* method : {"GET", "DELETE"}) {
    SCOPED_TRACE(method);
    auto options = request(method, "/slow");
    options.connectTimeout = 300ms;
    options.receiveTimeout = 20s;
    EXPECT_EQ(send(options).statusCode, 200);
  }
}

TEST_F(ApiTest, ACallWaitingForAConnectionCanBeCancelled) {
  // The calls holding the connections are answered once the waiting one was cancelled.
  bool answer = false;
  service.on("GET", "/slow", FakeResponse::json("{}").when([&answer] { return answer; }));
  int done = 0;
  for (int i = 0; i < api::kConnectionsPerHost; ++i) {
    spawn([](api::VeltrixApi& api, api::RequestOptions options, int& done) -> QCoro::Task<> {
      auto call = api.client().fetch(std::move(options));
      co_await std::move(call);
      ++done;
    }(*api, request("GET", "/slow"), done));
  }
  ASSERT_TRUE(waitUntil([&] { return service.requestsTo("/slow").size() == api::kConnectionsPerHost; }));
  auto token = std::make_shared<api::CancelToken>();
  auto waiting = request("GET", "/slow");
  waiting.cancelToken = token;
  QTimer::singleShot(0, [token] { token->cancel(); });
  EXPECT_EQ(sendFailing(waiting).kind(), HttpErrorKind::Cancel);
  answer = true;
  ASSERT_TRUE(waitUntil([&] { return done == api::kConnectionsPerHost; }));
  EXPECT_EQ(service.requestsTo("/slow").size(), api::kConnectionsPerHost);
  // The slots are free again.
  service.on("GET", "/quick", FakeResponse::json("{}"));
  EXPECT_EQ(send(request("GET", "/quick")).statusCode, 200);
}

// A call of the session that ended, answered 401 after the user signed in
// again, used to end the new session too.
TEST_F(ApiTest, ALate401RevokesOnlyTheTokenItWasSentWith) {
  session->token = QStringLiteral("old");
  service.on("GET", "/sync/fetch", [this](const RecordedRequest&) {
    session->token = QStringLiteral("new");  // signed in again meanwhile
    return FakeResponse::json(R"({"detail":"expired"})", 401);
  });
  const auto late = sendFailing(request("GET", "/sync/fetch"));
  EXPECT_EQ(late.statusCode(), 401);
  EXPECT_EQ(session->revokes, 0);
  EXPECT_EQ(session->token, QStringLiteral("new"));

  // A call of the current session still ends it.
  service.on("GET", "/sync/fetch", FakeResponse::json(R"({"detail":"expired"})", 401));
  sendFailing(request("GET", "/sync/fetch"));
  EXPECT_EQ(session->revokes, 1);
  EXPECT_FALSE(session->token);

  // A sign-in refused without any session.
  service.on("POST", "/login", FakeResponse::json(R"({"detail":"bad"})", 401));
  sendFailing(request("POST", "/login"));
  EXPECT_EQ(session->revokes, 2);
}

TEST_F(ApiTest, AnIntegerAnswerOutsideTheSignedRangeIsADecodeError) {
  struct Case {
    QByteArray body;
    std::optional<std::int64_t> count;
  };
  const Case cases[] = {
      {"18446744073709551615", std::nullopt},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"1e3", std::nullopt},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"42", 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.constData());
    service.on("GET", "/crawler/community/pending", FakeResponse::json(c.body));
    auto call = api->getCrawlerApi().getCrawlerPendingCount();
    if (c.count) {
      EXPECT_EQ(runTask(std::move(call)).data, c.count);
    } else {
      const auto error = expectFailure(std::move(call));
      EXPECT_EQ(error.kind(), HttpErrorKind::Unknown);
      ASSERT_TRUE(error.response());
      EXPECT_EQ(error.response()->statusCode, 200);
    }
  }
}

// A coarse timer fired the 5 s upload debounce at 4.76 s.
TEST_F(ApiTest, TheUploadDebounceNeverFiresEarly) {
  QTemporaryDir dir;
  const QString dbPath = dir.filePath("veltrix.db");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(dbPath.toUtf8().constData(), &db), SQLITE_OK);
  sqlite3_exec(db, "CREATE TABLE item(id INTEGER PRIMARY KEY);", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  api->setDatabaseFileProvider([dbPath] { return dbPath; });
  constexpr auto kDelay = 1000ms;
  api->setDatabaseUploadDelay(kDelay);
  QElapsedTimer sinceAsk;
  qint64 arrivedAfter = -1;
  service.on("GET", "/sync/fetch", FakeResponse::json("{}").header("x-veltrix-send-debug", "1"));
  service.on("POST", "/upload_database", [&](const RecordedRequest&) {
    arrivedAfter = sinceAsk.elapsed();
    return FakeResponse::json(R"({"success":true})");
  });
  auto ask = request("GET", "/sync/fetch");
  sinceAsk.start();
  send(ask);
  ASSERT_TRUE(waitUntil([&] { return arrivedAfter >= 0; }));
  EXPECT_GE(arrivedAfter, kDelay.count());
}

}  // namespace
}  // namespace veltrix::test
