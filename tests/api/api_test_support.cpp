/*
 * Starts a service for each API test, registers the test's session, gets the API object pointed at
 * that service, and runs its requests to a response or an expected failure.
 */
#include "api_test_support.h"

#include "core/service_locator.h"

namespace veltrix::test {

QCoro::Task<> FakeSession::revokeTokenData() {
  ++revokes;
  token.reset();
  co_return;
}

void ApiTest::SetUp() {
  ASSERT_TRUE(service.start());
  locator().add<api::ApiSession>(session);
  // Set only around `getAppApi`, and after the start, so the address is the running service's.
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

api::HttpResponse ApiTest::send(api::RequestOptions options) { return runTask(api->client().fetch(std::move(options))); }

api::HttpClientError ApiTest::sendFailing(api::RequestOptions options) {
  return expectFailure(api->client().fetch(std::move(options)));
}

}  // namespace veltrix::test
