// The sample stand-in answers the requests that make or change records as
// the service does: the whole record with its audit fields, or a refusal.

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <nlohmann/json.hpp>

#include <memory>

#include "fake_service/fake_service.h"
#include "fake_service/sample_data.h"
#include "support/test_support.h"

namespace veltrix {
namespace {

using Json = nlohmann::ordered_json;

// One POST and what its answer must hold. The meaning of key depends on succeeds, so the two have
// to be changed together.
struct Call {
  const char* what;
  const char* route;  // with its query
  const char* body;
  bool succeeds;
  const char* key;  // the record of a success; the message of a refusal
};

// The rows run in this order against one world, and some build on earlier ones: "new lot of a
// taken identifier" is refused because the row before it has just made lot 5, block B in community
// 10. Routes that read their values from the query have an empty body.
const Call kCalls[] = {
    {"new builder", "/account/new", R"({"account_name":"Zed Homes","market_id":2,"division_id":1})", true, "account"},
    {"new builder without a name", "/account/new", "{}", false, "A builder needs a name"},
    {"builder update", "/account/update", R"({"account_id":100,"has_account_name":true,"account_name":"Acme"})", true,
     "account"},
    {"update of an unknown builder", "/account/update", R"({"account_id":99})", false, "No such builder"},
    {"new division", "/division/new?division_name=West", "", true, "division"},
    {"division update", "/division/update",
     R"({"division_id":1,"has_status_overdue_days":true,"status_overdue_days":3})", true, "division"},
    {"new market", "/market/new?market_name=Waco", "", true, "market"},
    {"builder's division link", "/account/division/add?division_id=1&account_id=100&division_account_name=A", "", true,
     "division_account_config"},
    {"division's market link", "/division/market/add?division_id=1&market_id=2", "", true, "division_market"},
    {"community update", "/community/update",
     R"({"community_id":10,"has_community_name":true,"community_name":"Oaks"})", true, "community"},
    {"update of an unknown community", "/community/update", R"({"community_id":99})", false, "No such community"},
    {"new lot", "/jobsite/new",
     R"({"job_site_id_external":"new-1","lot":"5","block":"B","identifier_method":2,"community_id":10})", true,
     "job_site"},
    {"new lot of a taken identifier", "/jobsite/new",
     R"({"job_site_id_external":"new-2","lot":"5","block":"B","identifier_method":2,"community_id":10})", false,
     "A lot with this identifier already exists."},
    {"lot update", "/jobsite/update", R"({"job_site_id_external":"sample-lot-01","has_lot":true,"lot":"9"})", true,
     "job_site"},
    {"update of an unknown lot", "/jobsite/update", R"({"job_site_id_external":"nowhere"})", false, "No such lot"},
};

// The stand-in on loopback, the demo user's session open under "sample-token".
void serveSignedIn(test::FakeService& service) {
  // A failed ASSERT leaves only this helper, not the test that called it. The helper must return
  // void for ASSERT to compile.
  ASSERT_TRUE(service.start());
  sample::serveSample(service);
  // The token must match the authorization header that the tests send. The result of findUser is
  // dereferenced unchecked, so the demo user has to be among the samples.
  sample::openSession(QStringLiteral("sample-token"),
                      *sample::findUser(QStringLiteral("demo"), QStringLiteral("demo")));
}

TEST(SampleServiceTest, RecordsItMakesOrChangesComeWholeWithTheirAuditFields) {
  test::FakeService service;
  serveSignedIn(service);
  QNetworkAccessManager network;
  for (const Call& call : kCalls) {
    QNetworkRequest request(QUrl(service.baseUrl() + QString::fromUtf8(call.route)));
    request.setRawHeader("authorization", "Bearer sample-token");
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // The caller owns the reply that post returns; the pointer deletes it at the end of each
    // round, while the network manager still lives.
    std::unique_ptr<QNetworkReply> reply(network.post(request, QByteArray(call.body)));
    ASSERT_TRUE(test::waitUntil([&] { return reply->isFinished(); })) << call.what;
    // With exceptions turned off, a body that is not JSON gives a discarded value, which the next
    // check reports under the name of the call.
    const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
    ASSERT_TRUE(answer.is_object()) << call.what;
    // The default is the opposite of what is expected, so an answer without a success field fails
    // the check in either case.
    EXPECT_EQ(answer.value("success", !call.succeeds), call.succeeds) << call.what;
    if (!call.succeeds) {
      EXPECT_EQ(answer.value("message", std::string()), call.key) << call.what;
      // A refusal carries a message and no record, so there are no audit fields to look for.
      continue;
    }
    // If the record is missing this is null, and contains is false on null, so each of the four
    // fields is reported.
    const Json record = answer.value(call.key, Json());
    for (const char* field : {"created_at", "created_by", "updated_at", "updated_by"}) {
      EXPECT_TRUE(record.contains(field)) << call.what << ": no " << field;
    }
  }
}

// Tests and local runs make the stand-in refuse a route and lift the
// refusal again: a result that says no by default, or the status asked for.
TEST(SampleServiceTest, RefusesARouteUntilTheRefusalIsLifted) {
  test::FakeService service;
  serveSignedIn(service);
  QNetworkAccessManager network;
  // Returns the HTTP status with the parsed body, since a refusal can show in either. It uses
  // EXPECT because ASSERT cannot be used in a function that returns a value.
  auto post = [&](const char* route, const QByteArray& body) {
    QNetworkRequest request(QUrl(service.baseUrl() + QString::fromUtf8(route)));
    request.setRawHeader("authorization", "Bearer sample-token");
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    std::unique_ptr<QNetworkReply> reply(network.post(request, body));
    EXPECT_TRUE(test::waitUntil([&] { return reply->isFinished(); })) << route;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return std::make_pair(status, Json::parse(reply->readAll().toStdString(), nullptr, false));
  };
  // The same update is sent three times, so only the refusal in force can make the answers differ.
  const QByteArray update = R"({"job_site_id_external":"sample-lot-01","has_lot":true,"lot":"9"})";
  // Without a status in the request, the refused route still answers 200 and says no through
  // success and message.
  post("/sample/refuse",
       R"({"route":"/jobsite/update","message":"Drywall cannot be set before framing is complete."})");
  auto [status, answer] = post("/jobsite/update", update);
  EXPECT_EQ(status, 200);
  // Defaults to true, so an answer that lacks the field does not pass as a refusal.
  EXPECT_EQ(answer.value("success", true), false);
  EXPECT_EQ(answer.value("message", std::string()), "Drywall cannot be set before framing is complete.");

  // Sent without lifting the first refusal: the new one for the same route takes its place, and
  // its status becomes the HTTP status.
  post("/sample/refuse", R"({"route":"/jobsite/update","message":"File type not allowed.","status":415})");
  std::tie(status, answer) = post("/jobsite/update", update);
  EXPECT_EQ(status, 415);
  EXPECT_EQ(answer.value("message", std::string()), "File type not allowed.");

  // The update that was refused twice now succeeds, which shows that it was valid all along and
  // that nothing of the refusal remains.
  post("/sample/lift", R"({"route":"/jobsite/update"})");
  std::tie(status, answer) = post("/jobsite/update", update);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(answer.value("success", false), true);
}

}  // namespace
}  // namespace veltrix
