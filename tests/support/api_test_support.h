#pragma once
// Shared set-up of the API tests: a stand-in service, a scripted session and
// the program's VeltrixApi pointed at the stand-in.

#include "api/api_session.h"
#include "api/http_client_error.h"
#include "api/veltrix_api.h"
#include "fake_service/fake_service.h"
#include "model/serializers.h"
#include "model/user_role.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace veltrix::wire {
struct TypeDesc;
}

namespace veltrix::test {

// The JSON of a record with every member of its declaration given a value of
// its type (flags true, lists empty, nested records in full): built from the
// declaration, so members added later are in it too.
nlohmann::ordered_json everyMemberJson(const wire::TypeDesc& record);

class FakeSession : public api::ApiSession {
 public:
  std::optional<QString> token;
  QString version = QStringLiteral("1.4.2");
  bool light = false;
  std::vector<std::set<UserRole>> roleUpdates;
  int revokes = 0;

  std::optional<QString> sessionToken() const override { return token; }
  QString appVersion() const override { return version; }
  bool isLightMode() const override { return light; }
  void setRoles(const std::set<UserRole>& roles) override { roleUpdates.push_back(roles); }
  QCoro::Task<> revokeTokenData() override;
};

class ApiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Sends through the program's HTTP client and waits for the answer.
  api::HttpResponse send(api::RequestOptions options);
  // Sends and expects the call to fail.
  api::HttpClientError sendFailing(api::RequestOptions options);
  static api::RequestOptions request(QByteArray method, QString path);

  FakeService service;
  std::shared_ptr<FakeSession> session = std::make_shared<FakeSession>();
  std::shared_ptr<api::VeltrixApi> api;
};

// Runs a call that must fail and returns its HttpClientError.
template <typename T>
api::HttpClientError expectFailure(QCoro::Task<T> task) {
  try {
    runTask(std::move(task));
  } catch (const api::HttpClientError& error) {
    return error;
  }
  ADD_FAILURE() << "the call did not fail with HttpClientError";
  return api::HttpClientError(api::HttpErrorKind::Unknown, {}, QStringLiteral("no failure"));
}

// One endpoint call against a scripted answer: what must go over the wire,
// and a call that runs the endpoint and checks what it decoded.
struct Exchange {
  const char* name;
  QByteArray method;
  QString route;                         // path after the service prefix
  QList<QPair<QString, QString>> query;  // exactly these pairs, in order
  QByteArray contentType;                // prefix of the request's content type; empty: none sent
  std::optional<std::string> json;       // the JSON body, compared key order included
  FakeResponse answer;
  std::function<void(api::VeltrixApi&)> call;
};

// Runs every exchange in turn and checks each request as it arrived.
void runExchanges(FakeService& service, api::VeltrixApi& api, const std::vector<Exchange>& exchanges);

// A wire model read from the object form, and its object form as text.
template <typename T>
T fromJson(const char* json) {
  return standardSerializers().fromJson<T>(nlohmann::ordered_json::parse(json));
}
template <typename T>
std::string objectForm(const T& value) {
  return standardSerializers().toJson(value).dump();
}

inline constexpr char kJson[] = "application/json";

// Writes a small file for uploads.
QString writeFile(const QString& path, const QByteArray& content);

}  // namespace veltrix::test
