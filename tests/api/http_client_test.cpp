// The HTTP set-up: headers, roles, 401, the one re-send, time-outs, redirects,
// address checks, cancellation and the debounced database upload.

#include "api/api_config.h"
#include "api/body_pipe.h"
#include "api/network_failure.h"
#include "api/veltrix_interceptor.h"
#include "core/async.h"
#include "database/app_paths.h"
#include "support/api_test_support.h"

#include <gmock/gmock.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <future>
#include <istream>
#include <iterator>
#include <string>
#include <thread>

namespace veltrix::test {
namespace {

using api::HttpErrorKind;
using api::RequestBody;
using api::UnderlyingError;

const QByteArray kPlatform = api::kPlatformToken;

TEST_F(ApiTest, RequestsCarryTheSessionTokenAndVersionOfTheMoment) {
  service.on("GET", "/ping", FakeResponse::json("{}"));
  struct Case {
    std::optional<QString> token;
    bool light;
    std::optional<QByteArray> authorization;
    QByteArray version;
  };
  const Case cases[] = {
      {std::nullopt, false, std::nullopt, "1.4.2:" + kPlatform},
      {QStringLiteral("tok-1"), false, QByteArray("Bearer tok-1"), "1.4.2:" + kPlatform},
      {QStringLiteral("tok-2"), true, QByteArray("Bearer tok-2"), "1.4.2:" + kPlatform + "-L"},
      {std::nullopt, true, std::nullopt, "1.4.2:" + kPlatform + "-L"},
  };
  for (const Case& c : cases) {
    session->token = c.token;
    session->light = c.light;
    auto options = request("GET", "/ping");
    options.headers->set("Authorization", "Bearer caller");  // replaced only while a token is held
    send(options);
    const auto& seen = service.last();
    EXPECT_EQ(seen.header("x-veltrix-version"), c.version);
    EXPECT_EQ(seen.header("authorization"), c.authorization.value_or("Bearer caller"));
  }
  EXPECT_EQ(api::versionHeader(QStringLiteral("1.4.2"), false), "1.4.2:" + kPlatform);
}

TEST_F(ApiTest, RolesHeaderUpdatesTheSessionRoles) {
  struct Case {
    QByteArray header;
    std::optional<std::set<UserRole>> roles;
  };
  using R = UserRole;
  const Case cases[] = {
      {"[1,2]", std::set<R>{R::globalAdmin, R::divisionAdmin}},
      {"[]", std::set<R>{}},
      {"[0, 4, 9, -2]", std::set<R>{R::unknown, R::office, R::undefined}},
      {"not json", std::nullopt},
      {"[1, \"2\"]", std::nullopt},
  };
  for (const Case& c : cases) {
    session->roleUpdates.clear();
    service.on("GET", "/roles", FakeResponse::json("{}").header("x-veltrix-roles", c.header));
    const auto response = send(request("GET", "/roles"));
    EXPECT_EQ(response.statusCode, 200) << c.header.constData();
    if (c.roles) {
      ASSERT_EQ(session->roleUpdates.size(), 1u) << c.header.constData();
      EXPECT_EQ(session->roleUpdates[0], *c.roles);
    } else {
      EXPECT_TRUE(session->roleUpdates.empty()) << c.header.constData();
    }
  }
  service.on("GET", "/plain", FakeResponse::json("{}"));
  session->roleUpdates.clear();
  send(request("GET", "/plain"));
  EXPECT_TRUE(session->roleUpdates.empty());
}

TEST_F(ApiTest, UnauthorizedEndsTheSessionThenFailsTheCall) {
  session->token = QStringLiteral("old");
  service.on("POST", "/jobsite/update", FakeResponse::json(R"({"detail":"expired"})", 401));
  const auto error = sendFailing(request("POST", "/jobsite/update"));
  EXPECT_EQ(error.kind(), HttpErrorKind::BadResponse);
  EXPECT_EQ(error.statusCode(), 401);
  ASSERT_TRUE(error.response());
  EXPECT_EQ(error.response()->body, R"({"detail":"expired"})");
  EXPECT_EQ(session->revokes, 1);
  EXPECT_FALSE(session->token);
  EXPECT_FALSE(api::isNetworkFailure(error));
  EXPECT_EQ(service.requests().size(), 1);
}

TEST_F(ApiTest, OtherErrorStatusesPassOnUnchanged) {
  service.on("POST", "/x", FakeResponse::json(R"({"message":"boom"})", 500));
  const auto error = sendFailing(request("POST", "/x"));
  EXPECT_EQ(error.kind(), HttpErrorKind::BadResponse);
  EXPECT_EQ(error.statusCode(), 500);
  EXPECT_EQ(session->revokes, 0);
  EXPECT_EQ(service.requests().size(), 1);
  EXPECT_FALSE(api::isNetworkFailure(error));
}

TEST_F(ApiTest, ALargeAnswerArrivesWhole) {
  // Several slices of the reading, the last one partly filled.
  QByteArray large(3 * 1024 * 1024 + 12345, Qt::Uninitialized);
  for (qsizetype i = 0; i < large.size(); ++i) large[i] = char('a' + (i * 7 + i / 4096) % 26);
  service.on("GET", "/large", FakeResponse::bytes(large));
  auto options = request("GET", "/large");
  options.responseType = api::ResponseType::Bytes;
  const auto response = send(options);
  EXPECT_EQ(response.body.size(), large.size());
  EXPECT_TRUE(response.body == large);
}

// A reader on its own thread that holds off until the pipe is full, then
// for longer than the call's receive time-out, and then reads the body to its end.
// The event loop, which the call turns, sees the pipe fill and lets it go.
class SlowReader {
 public:
  SlowReader(std::shared_ptr<api::BodyPipe> body, std::chrono::milliseconds holdOff)
      : body_(body), thread_([this, body, go = go_.get_future()] {
          go.wait();
          std::istream& in = body->stream();
          text_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }) {
    QObject::connect(&lookAtThePipe_, &QTimer::timeout, &lookAtThePipe_, [this, holdOff] {
      if (body_->waitingBytes() < api::BodyPipe::kMaxWaitingBytes) return;
      lookAtThePipe_.stop();
      QTimer::singleShot(holdOff, &lookAtThePipe_, [this] { letGo(); });
    });
    lookAtThePipe_.start(1ms);
  }
  // A failed call must end the test as a failure, not end the process (nor
  // leave the reader waiting for a body that never ends).
  ~SlowReader() {
    body_->finish();
    letGo();
    join();
  }
  SlowReader(const SlowReader&) = delete;
  SlowReader& operator=(const SlowReader&) = delete;
  // Waits for the reader's end.
  std::string text() {
    letGo();
    join();
    return text_;
  }

 private:
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  void letGo() {
    if (!released_) go_.set_value();
    released_ = true;
  }

  std::shared_ptr<api::BodyPipe> body_;
  std::string text_;
  QTimer lookAtThePipe_;
  std::promise<void> go_;
  bool released_ = false;
  std::thread thread_;  // last: starts after the members above exist
};

TEST_F(ApiTest, AnAnswerGoesToItsSinkWholeWhileItsReaderFallsBehind) {
  // Several times what the pipe lets wait, so the client stops and reads on.
  std::string large(std::size_t(3 * api::BodyPipe::kMaxWaitingBytes + 12345), '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = char('a' + (i * 7 + i / 4096) % 26);
  service.on("GET", "/large", FakeResponse::bytes(QByteArray::fromStdString(large)));
  auto body = std::make_shared<api::BodyPipe>();
  // Holding off longer than the receive time-out fails nothing: the client
  // waits for its reader, not for the service. The time-out leaves a loaded
  // machine's service thread room to answer; the hold-off is well beyond it.
  SlowReader reader(body, 3s);
  auto options = request("GET", "/large");
  options.responseType = api::ResponseType::Bytes;
  options.receiveTimeout = 1200ms;
  options.bodySink = body;
  const auto response = send(options);
  body->finish();
  EXPECT_TRUE(response.body.isEmpty());
  const std::string text = reader.text();
  EXPECT_EQ(text.size(), large.size());
  EXPECT_TRUE(text == large);
}

// A sink that is full after every piece and makes room a moment later, from
// the event loop, as a reader on another thread would.
class SlowSink : public api::BodySink {
 public:
  bool take(QByteArray piece) override {
    pieces.push_back(piece.size());
    text += piece;
    QTimer::singleShot(5ms, &context_, [this] {
      if (readOn_) readOn_();
    });
    return false;
  }
  void onRoom(std::function<void()> readOn) override { readOn_ = std::move(readOn); }

  std::vector<qsizetype> pieces;
  QByteArray text;

 private:
  QObject context_;  // its pending timers go with it
  std::function<void()> readOn_;
};

TEST_F(ApiTest, WhatQtReadAheadGoesToTheSinkAPieceAtATimeAfterTheAnswerEnds) {
  // Less than Qt reads ahead: the answer ends long before the sink has it.
  QByteArray answer(900 * 1024, '\0');
  for (qsizetype i = 0; i < answer.size(); ++i) answer[i] = char('a' + (i * 13 + i / 1000) % 26);
  service.on("GET", "/ahead", FakeResponse::bytes(answer));
  auto sink = std::make_shared<SlowSink>();
  auto options = request("GET", "/ahead");
  options.responseType = api::ResponseType::Bytes;
  options.bodySink = sink;
  send(options);
  // The call ends only once the sink has had it all, and no turn of the
  // event loop copied more than one piece.
  EXPECT_TRUE(sink->text == answer);
  ASSERT_GE(sink->pieces.size(), 4u);
  for (const qsizetype piece : sink->pieces) EXPECT_LE(piece, api::kBodyPieceBytes);
}

TEST_F(ApiTest, AnswersThatFailKeepTheirLimitsAndErrorsWithASink) {
  const QByteArray twoMegabytes(2 << 20, 'x');
  FakeResponse endless;
  endless.streamed = qint64(64) << 20;
  const struct {
    const char* name;
    FakeResponse answer;
    const char* error;
    QByteArray bodyOfError;  // the failed answer's own body, held as without a sink
  } cases[] = {
      {"an error status", FakeResponse::json(R"({"detail":"down"})", 503), "status code of 503",
       R"({"detail":"down"})"},
      {"a body longer than allowed", FakeResponse::bytes(twoMegabytes), "larger than the 1048576 bytes", {}},
      {"an endless body", endless, "larger than the 1048576 bytes", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service.once("GET", "/answer", c.answer);
    auto body = std::make_shared<api::BodyPipe>();
    auto options = request("GET", "/answer");
    options.responseType = api::ResponseType::Bytes;
    options.maxAnswerBytes = 1 << 20;
    options.bodySink = body;
    const auto error = sendFailing(options);
    EXPECT_THAT(error.what(), ::testing::HasSubstr(c.error));
    if (!c.bodyOfError.isEmpty()) {
      ASSERT_TRUE(error.response());
      EXPECT_EQ(error.response()->body, c.bodyOfError);
      EXPECT_EQ(body->waitingBytes(), 0);
    }
    EXPECT_LE(body->waitingBytes(), qsizetype(1) << 20);
  }
}

FakeResponse closing() {
  FakeResponse r;
  r.closeBeforeHeaders = true;
  return r;
}

// Counts the requests the application sends and marks each with its number.
// Qt may itself re-send a request whose connection closed, below the
// application; those repeats carry the same mark.
struct AttemptCounter : api::Interceptor {
  int attempts = 0;
  QCoro::Task<> onRequest(api::RequestOptions& options) override {
    options.headers->set("x-attempt", QByteArray::number(++attempts));
    co_return;
  }
};

class ResendTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    api->client().addInterceptor(counter);
  }
  std::shared_ptr<AttemptCounter> counter = std::make_shared<AttemptCounter>();
};

// A read with a body (Qt cannot rewind it, so the one re-send is the client's own).
api::RequestOptions readWithBody(api::RequestOptions options) {
  options.body.kind = RequestBody::Kind::Json;
  options.body.bytes = R"(["a-1"])";
  options.contentType = "application/json";
  return options;
}

TEST_F(ResendTest, ClosedBeforeHeadersIsSentOnceMore) {
  service.on("GET", "/jobsite/note/thumbnails", [](const RecordedRequest& r) {
    return r.header("x-attempt") == "1" ? closing() : FakeResponse::json(R"({"success":true})");
  });
  session->token = QStringLiteral("t");
  const auto response = send(readWithBody(request("GET", "/jobsite/note/thumbnails")));
  EXPECT_EQ(response.statusCode, 200);
  EXPECT_EQ(response.body, R"({"success":true})");
  EXPECT_EQ(counter->attempts, 2);
  EXPECT_EQ(response.extra().value("retries").toInt(), 1);
  const auto last = service.requestsTo("/jobsite/note/thumbnails").last();
  EXPECT_EQ(last.header("x-attempt"), "2");
  EXPECT_EQ(last.body, R"(["a-1"])");
  EXPECT_EQ(last.header("authorization"), "Bearer t");
  EXPECT_EQ(last.header("content-type"), "application/json");
}

TEST_F(ResendTest, ClosedBeforeHeadersTwiceFailsWithTheFirstFailure) {
  service.on("GET", "/jobsite/note/thumbnails", closing());
  // With a body, so the one re-send is the client's own (Qt re-sends a
  // request without one itself, and the client then adds none).
  const auto error = sendFailing(readWithBody(request("GET", "/jobsite/note/thumbnails")));
  ASSERT_TRUE(error.cause());
  EXPECT_EQ(error.cause()->type, UnderlyingError::Type::HttpProtocol);
  EXPECT_EQ(error.cause()->message, QLatin1String(api::kClosedBeforeHeaders));
  EXPECT_EQ(error.request().headers->value("x-attempt"), QByteArray("2"));  // shared map: the last mark
  EXPECT_EQ(error.request().extra->value("retries").toInt(), 2);
  EXPECT_EQ(counter->attempts, 2);
  EXPECT_EQ(service.requestsTo("/jobsite/note/thumbnails").size(), 2);
  EXPECT_TRUE(api::isNetworkFailure(error));
}

TEST_F(ResendTest, MultipartBodiesAndOtherFailuresAreNeverSentAgain) {
  QTemporaryDir dir;
  const QString path = dir.filePath("photo.jpg");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("jpeg");
  file.close();
  service.on("POST", "/upload", closing());
  auto options = request("POST", "/upload");
  options.body.kind = RequestBody::Kind::Multipart;
  options.contentType = "multipart/form-data";
  options.body.multipart = {api::MultipartField::file("file", path)};
  sendFailing(options);
  EXPECT_EQ(counter->attempts, 1);

  FakeResponse cut = FakeResponse::json(QByteArray(400, 'x'));
  cut.closeMidBody = true;
  service.on("POST", "/cut", cut);
  const auto error = sendFailing(request("POST", "/cut"));
  ASSERT_TRUE(error.cause());
  EXPECT_EQ(error.cause()->message, "Connection closed while receiving data");
  EXPECT_TRUE(api::isNetworkFailure(error));
  EXPECT_EQ(counter->attempts, 2);

  service.on("POST", "/fail", FakeResponse::json("{}", 503));
  sendFailing(request("POST", "/fail"));
  EXPECT_EQ(counter->attempts, 3);
}

TEST_F(ApiTest, ReceiveTimeOutAbortsTheCall) {
  service.on("GET", "/slow", FakeResponse::json("{}").never());
  auto options = request("GET", "/slow");
  options.receiveTimeout = 200ms;
  const auto error = sendFailing(options);
  EXPECT_EQ(error.kind(), HttpErrorKind::ReceiveTimeout);
  ASSERT_TRUE(error.message());
  EXPECT_TRUE(error.message()->startsWith("The request took longer than 0:00:00.200000"))
      << error.message()->toStdString();
  EXPECT_TRUE(api::isNetworkFailure(error));
  // The stand-in reads the request on this thread, which a busy machine may
  // hand the time-out first: it may come in after the call gave up. Once the
  // call has returned nothing sends it again.
  ASSERT_TRUE(waitUntil([&] { return !service.requests().isEmpty(); }));
  EXPECT_EQ(service.requests().size(), 1);
}

TEST_F(ApiTest, ConnectTimeOutAbortsACallThatCannotConnect) {
  // A listener that accepts nothing and whose queue is full: new connections hang.
  QTcpServer stuck;
  stuck.setListenBacklogSize(0);
  ASSERT_TRUE(stuck.listen(QHostAddress::LocalHost, 0));
  stuck.pauseAccepting();
  std::vector<std::unique_ptr<QTcpSocket>> fillers;
  for (int i = 0; i < 4; ++i) {
    fillers.push_back(std::make_unique<QTcpSocket>());
    fillers.back()->connectToHost(QHostAddress::LocalHost, stuck.serverPort());
  }
  // The queue is full once the one connection it holds is made.
  ASSERT_TRUE(waitUntil([&] {
    return std::any_of(fillers.begin(), fillers.end(),
                       [](const auto& filler) { return filler->state() == QAbstractSocket::ConnectedState; });
  }));
  auto options = request("GET", "/x");
  options.baseUrl = QStringLiteral("http://127.0.0.1:%1/v1").arg(stuck.serverPort());
  options.connectTimeout = 300ms;
  const auto error = sendFailing(options);
  EXPECT_EQ(error.kind(), HttpErrorKind::ConnectionTimeout);
  ASSERT_TRUE(error.message());
  EXPECT_TRUE(error.message()->startsWith("The request connection took longer than 0:00:00.300000"));
  EXPECT_TRUE(api::isNetworkFailure(error));
}

TEST_F(ApiTest, ProgramClientUsesTheLongTimeOuts) {
  EXPECT_EQ(api->client().options().connectTimeout, 10s);
  EXPECT_EQ(api->client().options().receiveTimeout, 100s);
  EXPECT_EQ(api->client().options().baseUrl, service.baseUrl());
  api::VeltrixApi plain(std::nullopt);
  EXPECT_EQ(plain.client().options().baseUrl, api::defaultServiceAddress());
  EXPECT_TRUE(api::defaultServiceAddress().startsWith("https://"));
}

TEST_F(ApiTest, ConnectionRefusedIsANetworkFailure) {
  quint16 port = 0;
  {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    port = probe.serverPort();
  }
  auto options = request("GET", "/x");
  options.baseUrl = QStringLiteral("http://127.0.0.1:%1/v1").arg(port);
  const auto error = sendFailing(options);
  ASSERT_TRUE(error.cause());
  EXPECT_EQ(error.cause()->type, UnderlyingError::Type::Socket);
  EXPECT_TRUE(api::isNetworkFailure(error));
}

TEST_F(ApiTest, CancelledCallFailsAsCancellation) {
  auto token = std::make_shared<api::CancelToken>();
  // Cancelled once the service has the request, which it never answers.
  service.on("GET", "/jobsite/note/thumbnails", [token](const RecordedRequest&) {
    token->cancel();
    return FakeResponse::json("{}").never();
  });
  auto options = request("GET", "/jobsite/note/thumbnails");
  options.cancelToken = token;
  const auto error = sendFailing(options);
  EXPECT_EQ(error.kind(), HttpErrorKind::Cancel);
  EXPECT_FALSE(api::isNetworkFailure(error));
  // An already cancelled token sends nothing.
  const int before = service.requests().size();
  EXPECT_EQ(sendFailing(options).kind(), HttpErrorKind::Cancel);
  EXPECT_EQ(service.requests().size(), before);
}

TEST_F(ApiTest, RedirectsStayOnTheServiceAndAreLimited) {
  session->token = QStringLiteral("secret");
  service.on("GET", "/old", FakeResponse::empty(302).header("Location", "/v1/new"));
  service.on("GET", "/new", FakeResponse::json(R"({"ok":true})"));
  const auto moved = send(request("GET", "/old"));
  EXPECT_EQ(moved.statusCode, 200);
  EXPECT_EQ(moved.body, R"({"ok":true})");
  EXPECT_TRUE(moved.isRedirect());
  EXPECT_EQ(service.requestsTo("/new").last().header("authorization"), "Bearer secret");

  FakeService elsewhere;
  ASSERT_TRUE(elsewhere.start());
  elsewhere.on("GET", "/steal", FakeResponse::json("{}"));
  service.on("GET", "/away", FakeResponse::empty(302).header("Location", (elsewhere.baseUrl() + "/steal").toUtf8()));
  const auto refused = sendFailing(request("GET", "/away"));
  EXPECT_EQ(refused.kind(), HttpErrorKind::BadResponse);
  EXPECT_TRUE(elsewhere.requests().isEmpty());

  for (int i = 1; i <= 7; ++i)
    service.on("GET", QStringLiteral("/r%1").arg(i),
               FakeResponse::empty(302).header("Location", "/v1/r" + QByteArray::number(i + 1)));
  const auto looping = sendFailing(request("GET", "/r1"));
  EXPECT_EQ(looping.kind(), HttpErrorKind::Unknown);
  EXPECT_FALSE(service.requestsTo("/r6").isEmpty());  // five redirects followed
  EXPECT_TRUE(service.requestsTo("/r7").isEmpty());   // the sixth is not
}

TEST_F(ApiTest, PlainHttpOnlyToLoopbackHosts) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://api.example.com:8700/v1", true},
      {"http://127.0.0.1:8700/v1", true},
      {"http://localhost:8700/v1", true},
      {"http://[::1]:8700/v1", true},
      {"http://api.example.com/v1", false},
      {"http://10.0.0.5/v1", false},
      {"ftp://127.0.0.1/v1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(api::isAllowedServiceAddress(QUrl(c.url)), c.allowed) << c.url;

  session->token = QStringLiteral("secret");
  auto options = request("GET", "/x");
  options.baseUrl = QStringLiteral("http://api.example.com/v1");
  const auto error = sendFailing(options);
  EXPECT_EQ(error.kind(), HttpErrorKind::Unknown);
  EXPECT_FALSE(api::isNetworkFailure(error));
}

TEST_F(ApiTest, QueryPartsAreEscaped) {
  service.on("GET", "/q", FakeResponse::json("[]"));
  auto options = request("GET", "/q");
  options.query = {{"search_text", "a+b & c=d"}, {"name", QString::fromUtf8("Élan/é?")}};
  send(options);
  const auto& seen = service.last();
  EXPECT_EQ(seen.queryValue("search_text"), "a+b & c=d");
  EXPECT_EQ(seen.queryValue("name"), QString::fromUtf8("Élan/é?"));
  EXPECT_EQ(seen.queryKeys(), (QStringList{"search_text", "name"}));
}

// ---- isNetworkFailure, from the texts of the platform failures

TEST(NetworkFailureTest, RecognisesNetworkFailuresByTheirTexts) {
  using T = UnderlyingError::Type;
  struct Case {
    std::optional<QString> message;
    std::optional<UnderlyingError> cause;
    bool network;
  };
  const auto cause = [](T type, const char* text, std::optional<QString> os = std::nullopt) {
    return std::optional<UnderlyingError>(UnderlyingError{type, QString::fromUtf8(text), std::move(os)});
  };
  const Case cases[] = {
      {QStringLiteral("The request connection took longer than 0:00:10.000000"), std::nullopt, true},
      {QStringLiteral("The request took longer than 0:01:40.000000 to receive data."), std::nullopt, true},
      {std::nullopt, cause(T::Socket, "Failed host lookup: 'api'"), true},
      {std::nullopt, cause(T::Socket, "OS Error: Connection refused, errno = 111"), true},
      {std::nullopt, cause(T::Socket, "Read failed"), true},
      {std::nullopt, cause(T::Socket, "The remote computer refused the network connection."), true},
      {std::nullopt, cause(T::Socket, "Something else", QStringLiteral("No route to host")), true},
      {std::nullopt, cause(T::Socket, "Something else"), false},
      {std::nullopt, cause(T::HttpProtocol, "Connection closed while receiving data"), true},
      {std::nullopt, cause(T::HttpProtocol, "Write failed"), true},
      {std::nullopt, cause(T::HttpProtocol, "Connection closed before full header was received"), true},
      {std::nullopt, cause(T::HttpProtocol, "Connection closed"), false},
      {std::nullopt, cause(T::Tls, "Connection terminated during handshake"), true},
      {std::nullopt, cause(T::Tls, "CERTIFICATE_VERIFY_FAILED"), false},
      {std::nullopt, cause(T::Os, "Connection refused"), true},
      {std::nullopt, cause(T::Os, "connection refused"), false},
      {std::nullopt, cause(T::Other, "Connection refused"), false},
      {std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    const api::HttpClientError error(HttpErrorKind::Unknown, {}, c.message, c.cause);
    EXPECT_EQ(api::isNetworkFailure(error), c.network) << error.what();
    EXPECT_EQ(api::isNetworkFailure(std::make_exception_ptr(error)), c.network);
  }
  EXPECT_FALSE(api::isNetworkFailure(std::make_exception_ptr(std::runtime_error("Connection refused"))));
  EXPECT_FALSE(api::isNetworkFailure(std::exception_ptr()));
}

TEST(HttpClientErrorTest, TextNamesNoHeaderOrQuery) {
  api::RequestOptions options;
  options.method = "POST";
  options.path = QStringLiteral("/login");
  options.query = {{"password", "hunter2"}};
  options.headers->set("Authorization", "Bearer secret-token");
  const api::HttpClientError error(HttpErrorKind::Unknown, options, QStringLiteral("failed"));
  const std::string text = error.what();
  EXPECT_NE(text.find("/login"), std::string::npos);
  EXPECT_EQ(text.find("secret-token"), std::string::npos);
  EXPECT_EQ(text.find("hunter2"), std::string::npos);
}

// ---- the database upload asked for by x-veltrix-send-debug

void execSql(sqlite3* db, const char* sql) {
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
}

// A database file at `path` with a table of one row.
void writeOneRowDatabase(const QString& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
  execSql(db, "CREATE TABLE item(id INTEGER PRIMARY KEY); INSERT INTO item DEFAULT VALUES;");
  sqlite3_close(db);
}

int countRows(const QString& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  int count = -1;
  if (sqlite3_prepare_v2(db, "SELECT count(*) FROM item", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW)
    count = sqlite3_column_int(stmt, 0);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return count;
}

TEST_F(ApiTest, SendDebugUploadsOneSnapshotAfterTheLastAsk) {
  QTemporaryDir dir;
  const QString dbPath = dir.filePath("veltrix-v011.db");
  sqlite3* live = nullptr;
  ASSERT_EQ(sqlite3_open(dbPath.toUtf8().constData(), &live), SQLITE_OK);
  execSql(live, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
  execSql(live, "CREATE TABLE item(id INTEGER PRIMARY KEY, name TEXT);");
  execSql(live, "INSERT INTO item(name) VALUES ('a'), ('b'), ('c');");  // still only in the WAL

  api->setDatabaseFileProvider([dbPath] { return dbPath; });
  constexpr auto kUploadDelay = 500ms;
  api->setDatabaseUploadDelay(kUploadDelay);
  service.on("GET", "/sync/fetch", FakeResponse::json("{}").header("x-veltrix-send-debug", "1"));
  service.on("POST", "/upload_database", FakeResponse::json(R"({"success":true})"));
  session->token = QStringLiteral("t");
  send(request("GET", "/sync/fetch"));
  send(request("GET", "/sync/fetch"));
  ASSERT_TRUE(waitUntil([&] { return !service.requestsTo("/upload_database").isEmpty(); }));
  // A second upload would come one delay after the first.
  QElapsedTimer sinceFirst;
  sinceFirst.start();
  ASSERT_TRUE(waitUntil([&] { return sinceFirst.elapsed() > 2 * kUploadDelay.count(); }));
  const auto uploads = service.requestsTo("/upload_database");
  ASSERT_EQ(uploads.size(), 1);
  EXPECT_EQ(uploads[0].method, "POST");
  EXPECT_EQ(uploads[0].header("authorization"), "Bearer t");
  const auto parts = uploads[0].multipart();
  ASSERT_EQ(parts.size(), 1);
  EXPECT_EQ(parts[0].name, "file");
  EXPECT_EQ(parts[0].fileName, QByteArray("file"));
  EXPECT_EQ(parts[0].contentType, "application/octet-stream");
  const QString received = dir.filePath("received.db");
  QFile out(received);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(parts[0].data);
  out.close();
  EXPECT_EQ(countRows(received), 3);

  // A later ask schedules a new upload.
  send(request("GET", "/sync/fetch"));
  EXPECT_TRUE(waitUntil([&] { return service.requestsTo("/upload_database").size() == 2; }));
  sqlite3_close(live);
}

TEST_F(ApiTest, DatabaseUploadReadsTheFileOfTheStorageFolder) {
  service.on("POST", "/upload_database", FakeResponse::json(R"({"success":true})"));
  db::AppPaths::resetForTests();
  runTask(api->doClientDatabaseUpload());  // folders not ready: nothing to send
  QTemporaryDir dir;
  runTask(db::AppPaths::initAt(dir.path()));
  runTask(api->doClientDatabaseUpload());  // no database file yet
  EXPECT_TRUE(service.requests().isEmpty());

  writeOneRowDatabase(db::getDatabaseFile());
  service.once("POST", "/upload_database", FakeResponse::json("{}", 500));  // a failure is only logged
  runTask(api->doClientDatabaseUpload());
  EXPECT_EQ(service.requestsTo("/upload_database").size(), 1);
  db::AppPaths::resetForTests();
}

// The client goes (the program quits) while the service has not answered an
// upload: the snapshot of the user's database goes with it.
TEST_F(ApiTest, AnUploadStillWaitingLeavesNoSnapshotBehindWhenTheClientGoes) {
  QTemporaryDir dir;
  const QString dbPath = dir.filePath("veltrix.db");
  writeOneRowDatabase(dbPath);
  api->setDatabaseFileProvider([dbPath] { return dbPath; });
  service.on("POST", "/upload_database", FakeResponse::json(R"({"success":true})").never());

  const QTemporaryDir temporary(dir.filePath("temporary-XXXXXX"));
  ASSERT_TRUE(temporary.isValid());
  const std::optional<QByteArray> previous =
      qEnvironmentVariableIsSet("TMPDIR") ? std::optional(qgetenv("TMPDIR")) : std::nullopt;
  qputenv("TMPDIR", temporary.path().toUtf8());
  spawn(api->doClientDatabaseUpload());
  const bool sent = waitUntil([&] { return !service.requestsTo("/upload_database").isEmpty(); });
  if (previous) qputenv("TMPDIR", *previous);
  else qunsetenv("TMPDIR");
  ASSERT_TRUE(sent);
  EXPECT_FALSE(QDir(temporary.path()).isEmpty());  // the snapshot while it is sent

  api.reset();
  EXPECT_TRUE(waitUntil([&] { return QDir(temporary.path()).isEmpty(); }))
      << QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ').toStdString();
}

}  // namespace
}  // namespace veltrix::test
