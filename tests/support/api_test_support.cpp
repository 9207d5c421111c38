#include "support/api_test_support.h"

#include "model/wire_impl.h"

#include "core/service_locator.h"

#include <QFile>

#include <nlohmann/json.hpp>

namespace veltrix::test {

// Recurses through nested records. A list stays empty, so a record that holds a list of its own
// type still ends.
nlohmann::ordered_json everyMemberJson(const wire::TypeDesc& type) {
  switch (type.kind) {
    case wire::Kind::Bool:
      return true;
    case wire::Kind::Int:
      return 7;
    case wire::Kind::Text:
      return "x";
    case wire::Kind::Enum:
      return 0;
    case wire::Kind::Timestamp:
      return "2024-05-01T10:00:00Z";
    case wire::Kind::Date:
      return "2024-05-01";
    case wire::Kind::List:
      return nlohmann::ordered_json::array();
    case wire::Kind::Record: {
      nlohmann::ordered_json json = nlohmann::ordered_json::object();
      for (const wire::FieldDesc& f : type.record->fields) json[f.key] = everyMemberJson(*f.type);
      return json;
    }
    default:
      // A kind without a sample value above becomes JSON null, so its key is still present.
      return nullptr;
  }
}

// Has nothing to wait for: the count and the cleared token are in place when the coroutine
// returns.
QCoro::Task<> FakeSession::revokeTokenData() {
  ++revokes;
  token.reset();
  co_return;
}

void ApiTest::SetUp() {
  ASSERT_TRUE(service.start());
  locator().add<api::ApiSession>(session);
  // The address stands in the environment only round getAppApi, so it must be set before that
  // call.
  qputenv("VELTRIX_API_URL", service.baseUrl().toUtf8());
  api = api::getAppApi();
  qunsetenv("VELTRIX_API_URL");
}

void ApiTest::TearDown() { locator().remove<api::ApiSession>(); }

api::RequestOptions ApiTest::request(QByteArray method, QString path) {
  api::RequestOptions options;
  options.method = std::move(method);
  options.path = std::move(path);
  return options;
}

api::HttpResponse ApiTest::send(api::RequestOptions options) {
  return runTask(api->client().fetch(std::move(options)));
}

api::HttpClientError ApiTest::sendFailing(api::RequestOptions options) {
  return expectFailure(api->client().fetch(std::move(options)));
}

void runExchanges(FakeService& service, api::VeltrixApi& api, const std::vector<Exchange>& exchanges) {
  for (const Exchange& e : exchanges) {
    SCOPED_TRACE(e.name);
    service.on(e.method, e.route, e.answer);
    // Drops what earlier exchanges recorded, so the count of 1 below is this call's alone.
    service.clearRecords();
    e.call(api);
    ASSERT_EQ(service.requests().size(), 1);
    const RecordedRequest& r = service.last();
    EXPECT_EQ(r.method, e.method);
    EXPECT_EQ(r.route, e.route);
    EXPECT_EQ(r.query, e.query);
    if (e.contentType.isEmpty()) EXPECT_FALSE(r.hasHeader("content-type")) << r.header("content-type").constData();
    else EXPECT_TRUE(r.header("content-type").startsWith(e.contentType)) << r.header("content-type").constData();
    if (e.json) {
      // A body that does not parse gives a discarded value instead of an exception, and the
      // comparison then fails.
      const auto sent = nlohmann::ordered_json::parse(r.body.toStdString(), nullptr, false);
      EXPECT_EQ(sent, nlohmann::ordered_json::parse(*e.json)) << r.body.constData();
    } else if (!e.contentType.startsWith("multipart") && !e.contentType.startsWith("application/x-www")) {
      // With neither JSON nor a form expected, the request must carry no body.
      EXPECT_TRUE(r.body.isEmpty()) << r.body.constData();
    }
    EXPECT_TRUE(r.hasHeader("x-veltrix-version"));
  }
}

QString writeFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) ADD_FAILURE() << "cannot write " << path.toStdString();
  file.write(content);
  return path;
}

}  // namespace veltrix::test
