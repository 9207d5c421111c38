// What goes over the wire when things go wrong: how many sends a failing call
// makes, when its time-outs start, which session a late 401 may end, and the
// limits on what an answer may hold.

#include "api/connection_slots.h"
#include "api/crawler_api.h"
#include "api/job_site_api.h"
#include "api/network_failure.h"
#include "api/sync_api.h"
#include "api/veltrix_interceptor.h"
#include "core/async.h"
#include "model/job_site_create.h"
#include "model/job_site_note_create.h"
#include "model/job_site_note_result.h"
#include "model/job_site_note_update.h"
#include "model/job_site_result.h"
#include "model/job_site_update.h"
#include "model/success_response.h"
#include "model/sync_response.h"
#include "support/api_test_support.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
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

// An endpoint call whose answer does not matter, only that it fails.
template <typename T>
QCoro::Task<> discard(QCoro::Task<T> call) {
  co_await std::move(call);
}

api::RequestOptions withJson(api::RequestOptions options, QByteArray json) {
  options.body.kind = RequestBody::Kind::Json;
  options.body.bytes = std::move(json);
  options.contentType = "application/json";
  return options;
}

// Qt re-sends on its own, whatever the method, a request whose connection
// closed before the answer, and the client re-sent such a call once more
// itself: a lot creation reached the service twice within the second. Only a
// read whose caller does not retry it goes out again.
TEST_F(ApiTest, OnlyAReadGoesOutAgainWhenItsConnectionClosesBeforeTheAnswer) {
  auto once = [](api::RequestOptions options) {
    options.sendOnce = true;
    return options;
  };
  const struct {
    api::RequestOptions call;
    int sends;
  } cases[] = {
      {request("GET", "/crawler/community/pending"), 2},
      // A read with a body: Qt cannot rewind it, so the second send is the client's.
      {withJson(request("GET", "/jobsite/note/thumbnails"), R"(["a-1"])"), 2},
      {once(request("GET", "/sync/fetch")), 1},
      {withJson(request("POST", "/jobsite/new"), R"({"job_site_id_external":"L1"})"), 1},
      {withJson(request("POST", "/sync/ack"), "[1,2]"), 1},
      {request("POST", "/jobsite/delete"), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.call.method + ' ' + c.call.path.toUtf8()).toStdString());
    service.on(c.call.method, c.call.path, closingBeforeHeaders());
    const auto error = sendFailing(c.call);
    ASSERT_TRUE(error.cause());
    EXPECT_EQ(error.cause()->message, QLatin1String(api::kClosedBeforeHeaders));
    EXPECT_TRUE(api::isNetworkFailure(error));
    EXPECT_EQ(service.requestsTo(c.call.path).size(), c.sends);
  }
}

// A server on a thread of its own with blocking sockets, so its timing is
// that of a separate process, not of the test's event loop: it reads each
// request's headers and its body (whole, or only the first `bodyBytes` of
// it) and counts the request by its target. A request to one of the
// `answered` targets gets a short answer and the connection is kept alive
// for the next; any other is cut: the connection closes without an answer.
class ClosingServer {
 public:
  explicit ClosingServer(std::optional<qint64> bodyBytes = std::nullopt, QList<QByteArray> answered = {})
      : bodyBytes_(bodyBytes), answered_(std::move(answered)) {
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
  int connections() const { return connections_; }

 private:
  // Waits up to `ms` for `fd` to be readable.
  static bool readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
  }
  void serve() {
    std::vector<std::thread> served;
    while (!stop_) {
      if (!readable(listener_, 20)) continue;
      const int connection = ::accept(listener_, nullptr, nullptr);
      if (connection < 0) continue;
      ++connections_;
      served.emplace_back([this, connection] { serveConnection(connection); });
    }
    for (std::thread& t : served) t.join();
  }
  void serveConnection(int connection) {
    QByteArray pending;
    while (!stop_) {
      const auto target = readRequest(connection, pending, bodyBytes_);
      if (!target) break;
      {
        std::lock_guard lock(mutex_);
        ++counts_[*target];
      }
      if (!answered_.contains(*target)) break;
      static constexpr char kAnswer[] =
          "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
          "Connection: keep-alive\r\n\r\n{}";
      if (::send(connection, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL) < 0) break;
    }
    ::shutdown(connection, SHUT_RDWR);
    ::close(connection);
  }
  // The request line's path once the headers and the announced body (or
  // the first `bodyBytes` of it) are in; what follows stays in `data`.
  std::optional<QByteArray> readRequest(int connection, QByteArray& data, std::optional<qint64> bodyBytes) const {
    char chunk[4096];
    qsizetype end = -1;
    qint64 length = 0;
    while (!stop_) {
      if (end < 0 && (end = data.indexOf("\r\n\r\n")) >= 0) {
        for (const QByteArray& line : data.left(end).split('\n')) {
          if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
        }
        if (bodyBytes) length = std::min(length, *bodyBytes);
      }
      if (end >= 0 && data.size() >= end + 4 + length) {
        const QByteArray target = data.left(data.indexOf("\r\n")).split(' ').value(1).split('?').value(0);
        data.remove(0, end + 4 + length);
        return target;
      }
      if (!readable(connection, 50)) continue;
      const ssize_t n = ::recv(connection, chunk, sizeof chunk, 0);
      if (n <= 0) return std::nullopt;
      data.append(chunk, qsizetype(n));
    }
    return std::nullopt;
  }

  std::optional<qint64> bodyBytes_;
  QList<QByteArray> answered_;
  int listener_ = -1;
  quint16 port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::map<QByteArray, int> counts_;
};

// The requests of the outbox and of the sync go out once per attempt when
// the service cuts the connection after reading them, on a new connection or
// on one kept alive from an earlier answer (Qt re-sent those on its own),
// and each cut is a network failure, which the outbox waits out without
// counting it.
TEST_F(ApiTest, TheOutboxAndTheSyncSendOncePerAttemptWhenTheServiceCutsTheConnection) {
  QTemporaryDir dir;
  const QString photo = writeFile(dir.filePath("photo.jpg"), QByteArray(64 * 1024, 'j'));
  const auto create = fromJson<JobSiteCreate>(
      R"({"job_site_id_external":"L1","identifier_method":2,"lot":"12","block":"B","account_id":5,"community_id":9})");
  const auto update = fromJson<JobSiteUpdate>(R"({"job_site_id_external":"L1","has_lot":true})");
  const auto noteCreate = fromJson<JobSiteNoteCreate>(
      R"({"job_site_note_id_external":"N1","job_site_id_external":"L1","category":1,"note_type":0,)"
      R"("is_email_note":false,"content":"a"})");
  const auto noteUpdate = fromJson<JobSiteNoteUpdate>(
      R"({"job_site_note_id_external":"N1","content":"b","job_site_id_external":"L1","is_email_note":true})");
  const struct {
    const char* path;
    std::function<QCoro::Task<>(api::VeltrixApi&)> call;
  } calls[] = {
      {"/jobsite/new", [&](api::VeltrixApi& a) { return discard(a.getJobSiteApi().newJobSite(create)); }},
      {"/jobsite/update", [&](api::VeltrixApi& a) { return discard(a.getJobSiteApi().updateJobSite(update)); }},
      {"/jobsite/note/new",
       [&](api::VeltrixApi& a) { return discard(a.getJobSiteApi().createJobSiteNote(noteCreate)); }},
      {"/jobsite/note/update",
       [&](api::VeltrixApi& a) { return discard(a.getJobSiteApi().updateJobSiteNote(noteUpdate)); }},
      {"/jobsite/note/delete", [](api::VeltrixApi& a) { return discard(a.getJobSiteApi().deleteJobSiteNote("N1")); }},
      {"/jobsite/note/attachment/upload",
       [&](api::VeltrixApi& a) { return discard(a.getJobSiteApi().uploadNoteAttachment("A1", photo)); }},
      {"/sync/fetch", [](api::VeltrixApi& a) { return discard(a.getSyncApi().fetch()); }},
      {"/sync/ack",
       [](api::VeltrixApi& a) {
         return discard(a.getSyncApi().ack(wire::List<std::int64_t>{1, 2}));
       }},
  };
  ClosingServer server(std::nullopt, {"/v1/warm"});
  qputenv("VELTRIX_API_URL", server.baseUrl().toUtf8());
  const auto cut = api::getAppApi();
  qunsetenv("VELTRIX_API_URL");
  // Answered, its connection kept for the next call.
  auto warm = request("GET", "/warm");
  warm.baseUrl = server.baseUrl();
  // The close races Qt's own handling; a few rounds meet both orders.
  for (int round = 0; round < 4; ++round) {
    for (const bool keptAlive : {false, true}) {
      for (const auto& c : calls) {
        SCOPED_TRACE(std::string(c.path) + (keptAlive ? " on a kept-alive connection" : " on a new connection"));
        const int connectionsBefore = server.connections();
        if (keptAlive) runTask(cut->client().fetch(warm));
        const QByteArray path = QByteArray("/v1") + c.path;
        const int before = server.count(path);
        const auto error = expectFailure(c.call(*cut));
        EXPECT_TRUE(api::isNetworkFailure(error)) << error.what();
        // Each send is counted before its connection closes, so before the call ends.
        EXPECT_EQ(server.count(path) - before, 1);
        EXPECT_EQ(server.connections() - connectionsBefore, 1) << "kept alive, the warm connection carried the call";
      }
    }
  }
}

// A connection that closes mid-answer reaches Qt as closed, as an answer
// done or as a re-send it could not make, depending on when the close reaches
// it, and the status may be in already: each time it is the lost connection,
// never half an answer taken for a whole one.
TEST_F(ApiTest, AnAnswerCutOffMidBodyIsALostConnectionEveryTime) {
  FakeResponse cut = FakeResponse::json("[" + QByteArray(2 * 1024 * 1024, '1') + "]");
  cut.closeMidBody = true;
  service.on("GET", "/sync/fetch", cut);
  // The close races Qt's own handling; rounds meet its orders.
  for (int round = 0; round < 12; ++round) {
    for (const bool sendOnce : {false, true}) {
      auto call = request("GET", "/sync/fetch");
      call.sendOnce = sendOnce;
      SCOPED_TRACE(call.sendOnce ? "sent once" : "may go out again");
      const auto error = sendFailing(call);
      ASSERT_TRUE(error.cause());
      EXPECT_EQ(error.cause()->message, QLatin1String(api::kClosedWhileReceiving));
      EXPECT_TRUE(api::isNetworkFailure(error));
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
