// Session, registration, user, team, builder, division, market, community and
// crawler endpoints against the stand-in service.

#include "api/account_api.h"
#include "api/community_api.h"
#include "api/crawler_api.h"
#include "api/division_api.h"
#include "api/market_api.h"
#include "api/network_failure.h"
#include "api/register_api.h"
#include "api/session_api.h"
#include "api/team_api.h"
#include "api/user_api.h"
#include "model/account_create.h"
#include "model/account_create_result.h"
#include "model/account_update.h"
#include "model/account_update_result.h"
#include "model/assignment_role.h"
#include "model/assignment_search_result.h"
#include "model/assignment_type.h"
#include "model/community_account_result.h"
#include "model/community_alias_result.h"
#include "model/community_assignment_result.h"
#include "model/community_create.h"
#include "model/community_create_result.h"
#include "model/community_update.h"
#include "model/community_update_result.h"
#include "model/crawler_community.h"
#include "model/division_account_config_result.h"
#include "model/division_market_result.h"
#include "model/division_result.h"
#include "model/division_update.h"
#include "model/job_site_task_name.h"
#include "model/job_site_task_trigger.h"
#include "model/job_site_task_trigger_create.h"
#include "model/job_site_task_trigger_result.h"
#include "model/job_site_task_trigger_update.h"
#include "model/login_response.h"
#include "model/market_result.h"
#include "model/registration_request.h"
#include "model/registration_request_results.h"
#include "model/serializers.h"
#include "model/success_response.h"
#include "model/team_result.h"
#include "model/team_stats.h"
#include "model/team_user_result.h"
#include "model/team_user_search_results.h"
#include "model/user_ad_search_results.h"
#include "model/user_check_response.h"
#include "model/user_config.h"
#include "model/user_config_update.h"
#include "model/user_config_update_result.h"
#include "model/user_result.h"
#include "support/api_test_support.h"

#include <nlohmann/json.hpp>

namespace veltrix::test {
namespace {

// The media type expected of the two login calls. Calls that carry their arguments in the query
// expect an empty content type instead, and calls with a model object as body expect kJson.
const char* kForm = "application/x-www-form-urlencoded";
// One complete user object as JSON text, without an envelope. The tests paste it into larger
// answers: as the "user" member for login and user configuration, and as an array element for the
// team user search. Its id 7 is the one the login check expects back.
const char* kUser = R"({"user_id":7,"user_type":1,"username":"ann","email":"ann@example.com","first_name":"Ann",)"
                    R"("last_name":"Lee","is_enabled":true})";

// The two common result envelopes. Both arrive as ordinary HTTP successes; only the success flag
// in the body tells them apart, so a refusal by the service must reach the caller as decoded data
// and not as a failed call.
FakeResponse ok() { return FakeResponse::json(R"({"success":true,"message":"done"})"); }
FakeResponse refused() { return FakeResponse::json(R"({"success":false,"message":"Name taken"})"); }

// A call whose answer is a result envelope: checks the decoded success flag.
template <typename Make>
std::function<void(api::VeltrixApi&)> expectSuccess(Make make, bool success = true) {
  // The returned function runs later, from the table, so it keeps its own copies of make and
  // success; references to the parameters would dangle by then. What make itself captured by
  // reference must still be alive when the table runs.
  return [make, success](api::VeltrixApi& a) {
    const auto r = runTask(make(a));
    // Leaves only this lambda on failure, which is enough to keep the next line from reading
    // absent data.
    ASSERT_TRUE(r.data);
    EXPECT_EQ(r.data->success(), success);
  };
}

// A call whose answer is any JSON: the callers read only the status.
template <typename Make>
std::function<void(api::VeltrixApi&)> expectStatus(Make make, int status = 200) {
  // The status is compared exactly, so a call answered with 204, such as deleteTeam, has to pass
  // that number; the default of 200 would fail it.
  return [make, status](api::VeltrixApi& a) { EXPECT_EQ(runTask(make(a)).statusCode(), status); };
}

TEST_F(ApiTest, SessionRegistrationAndUserEndpoints) {
  // These request objects are captured by reference in the table's lambdas and also give the
  // expected bodies through objectForm. They must be declared before the table and outlive
  // runExchanges.
  const auto registration =
      fromJson<RegistrationRequest>(R"({"email":"a@b.c","last_name":"Lee","first_name":"Ann","password":"p@ss word"})");
  const auto configUpdate = fromJson<UserConfigUpdate>(R"({"user_id":7})");
  // The explicit std::string starts the concatenation, because two plain character pointers cannot
  // be added. Both login calls share this answer.
  const std::string login = std::string(R"({"user":)") + kUser + R"(,"token":"tok-9"})";
  // Each row gives a label, the method and path, the query pairs, the content type, the expected
  // body, the answer to serve, and the call to make. An expected body of nullopt stands where the
  // row itself compares none; for the login form the fields are compared after the table has run.
  std::vector<Exchange> exchanges = {
      {"login",
       "POST",
       "/login",
       {},
       kForm,
       std::nullopt,
       FakeResponse::json(QByteArray::fromStdString(login)),
       [](api::VeltrixApi& a) {
         // The password holds the characters that have a meaning in a form body: "&" separates
         // fields, "=" separates name from value, and "+" stands for a space. It shows an escaping
         // mistake that a plain word would hide.
         const auto r = runTask(a.getSessionApi().login("ann", "a&b=c d+e", "host-1"));
         ASSERT_TRUE(r.data);
         EXPECT_EQ(r.data->user().userId(), 7);
       }},
      {"loginWithToken",
       "POST",
       "/login/with_token",
       {},
       kForm,
       std::nullopt,
       FakeResponse::json(QByteArray::fromStdString(login)),
       [](api::VeltrixApi& a) { EXPECT_TRUE(runTask(a.getSessionApi().loginWithToken("aad", "host-1")).data); }},
      {"loginUserCheck",
       "POST",
       "/login/user_check",
       {{"username", "ann@example.com"}},
       "",
       std::nullopt,
       FakeResponse::json(R"({"needs_mfa":true})"),
       [](api::VeltrixApi& a) {
         // The user name travels in the query here, not in a form as for login, so the "@" has to
         // survive query encoding.
         EXPECT_TRUE(runTask(a.getSessionApi().loginUserCheck("ann@example.com")).data->needsMfa());
       }},
      {"endSession",
       "POST",
       "/bye",
       {},
       "",
       std::nullopt,
       FakeResponse::json("{}"),
       expectStatus([](api::VeltrixApi& a) {
         // The authorization is handed in by the caller and not taken from the session, which lets
         // the call work once the session has no token any more. The end of this test relies on
         // that.
         return a.getSessionApi().endSession(api::Headers{{"Authorization", "Bearer ending"}});
       })},
      {"newRegistration",
       "POST",
       "/register/new",
       {},
       kJson,
       objectForm(registration),
       FakeResponse::json(R"({"success":true,"status_key":"k1"})"),
       expectSuccess([&](api::VeltrixApi& a) { return a.getRegisterApi().newRegistration(registration); })},
      {"checkRegistrationComplete",
       "GET",
       "/register/check-complete",
       {{"status_key", "k1"}},
       "",
       std::nullopt,
       ok(),
       expectSuccess([](api::VeltrixApi& a) { return a.getRegisterApi().checkRegistrationComplete("k1"); })},
      {"requestPasswordReset",
       "POST",
       "/register/password-reset/request",
       {{"email", "a+b@c.d"}},
       "",
       std::nullopt,
       refused(),
       expectSuccess([](api::VeltrixApi& a) { return a.getRegisterApi().requestPasswordReset("a+b@c.d"); }, false)},
      {"deleteExternalUser",
       "POST",
       "/register/delete",
       {},
       "",
       std::nullopt,
       ok(),
       expectSuccess([](api::VeltrixApi& a) { return a.getRegisterApi().deleteExternalUser(); })},
      {"searchAdUser",
       "GET",
       "/user/search/ad",
       {{"query", "ann lee"}},
       "",
       std::nullopt,
       FakeResponse::json(
           R"({"results":[{"username":"ann","first_name":"Ann","last_name":"Lee","email":"e"}],"success":true})"),
       [](api::VeltrixApi& a) {
         // The space in "ann lee" must come back as one query value after decoding. The size check
         // then shows that the results list inside the envelope was decoded.
         EXPECT_EQ(runTask(a.getUserApi().searchAdUser("ann lee")).data->results()->size(), 1u);
       }},
      {"createUserFromAd",
       "POST",
       "/user/new/ad",
       {{"username", "ann"}},
       "",
       std::nullopt,
       ok(),
       expectSuccess([](api::VeltrixApi& a) { return a.getUserApi().createUserFromAd("ann"); })},
      {"getUserConfiguration",
       "GET",
       "/user/config",
       {{"user_id", "7"}},
       "",
       std::nullopt,
       FakeResponse::json(QByteArray(R"({"user":)") + kUser + R"(,"divisions":[],"markets":[],"roles":[1,3]})"),
       [](api::VeltrixApi& a) {
         // The numeric argument 7 is expected in the query as the text "7". The answer combines
         // the shared user object with two empty lists and the roles that are checked below.
         const auto r = runTask(a.getUserApi().getUserConfiguration(7));
         ASSERT_TRUE(r.data);
         // The wire numbers 1 and 3 decode to globalAdmin and field, in the order sent. Note that
         // field is 3 here but 1 in AssignmentRole, as the addTeamUser row shows, so the two enums
         // cannot be exchanged.
         EXPECT_EQ(r.data->roles(), (wire::List<UserRole>{UserRole::globalAdmin, UserRole::field}));
       }},
      {"updateUserConfiguration",
       "POST",
       "/user/update",
       {},
       kJson,
       objectForm(configUpdate),
       ok(),
       expectSuccess([&](api::VeltrixApi& a) { return a.getUserApi().updateUserConfiguration(configUpdate); })},
  };
  // Runs every row while the objects captured by reference are still in scope. The login form is
  // looked at separately afterwards, because its row carries no expected body.
  runExchanges(service, *api, exchanges);

  // The form fields in order, escaped; grant type and empty secret fixed.
  runTask(api->getSessionApi().login("ann", "a&b=c d+e", "host-1"));
  // The form is read back as a list of pairs and not as a map, so the comparison below covers the
  // order of the fields and would notice a repeated one.
  const auto form = service.last().form();
  const QList<QPair<QString, QString>> expected = {{"grant_type", "password"},
                                                   {"username", "ann"},
                                                   {"password", "a&b=c d+e"},
                                                   {"client_id", "host-1"},
                                                   {"client_secret", ""}};
  EXPECT_EQ(form, expected);
  // The decoded fields alone do not show how the text was escaped, so the raw body is searched
  // too. With a bare "&" the password would end after "a", and "b" would become a field of its
  // own.
  EXPECT_FALSE(service.last().body.contains("a&b"));

  // Sign-out after the local token was cleared still names the ending session.
  session->token.reset();
  // The session has no token at this point, so the header seen by the service can only come from
  // the argument of this call.
  runTask(api->getSessionApi().endSession(api::Headers{{"Authorization", "Bearer ending"}}));
  EXPECT_EQ(service.last().header("authorization"), "Bearer ending");
}

// The team calls send their arguments as query pairs, even for POST, and have no body. Creating,
// renaming and adding a user answer with a success envelope; the two deletions are judged by
// status alone.
TEST_F(ApiTest, TeamEndpoints) {
  // The rows also fix how arguments become text. "North & East" must stay one value although it
  // holds a separator, and AssignmentRole::field is sent as the number "1", not as a name. The
  // expected pairs follow the order of the call's arguments.
  std::vector<Exchange> exchanges = {
      {"createTeam",
       "POST",
       "/team/new",
       {{"division_id", "3"}, {"market_id", "4"}, {"team_name", "North & East"}},
       "",
       std::nullopt,
       ok(),
       expectSuccess([](api::VeltrixApi& a) { return a.getTeamApi().createTeam(3, 4, "North & East"); })},
      {"updateTeam",
       "POST",
       "/team/update",
       {{"team_id", "5"}, {"team_name", "West"}},
       "",
       std::nullopt,
       refused(),
       expectSuccess([](api::VeltrixApi& a) { return a.getTeamApi().updateTeam(5, "West"); }, false)},
      {"deleteTeam",
       "POST",
       "/team/delete",
       {{"team_id", "5"}},
       "",
       std::nullopt,
       FakeResponse::json("{}", 204),
       expectStatus([](api::VeltrixApi& a) { return a.getTeamApi().deleteTeam(5); }, 204)},
      {"getTeamStats",
       "GET",
       "/team/stats",
       {{"team_id", "5"}},
       "",
       std::nullopt,
       FakeResponse::json(R"({"team_id":5,"user_count":3,"community_assignment_count":2})"),
       [](api::VeltrixApi& a) { EXPECT_EQ(runTask(a.getTeamApi().getTeamStats(5)).data->userCount(), 3); }},
      {"searchNewTeamUser",
       "GET",
       "/team/user/search",
       {{"team_id", "5"}, {"search_text", ""}},
       "",
       std::nullopt,
       FakeResponse::json(QByteArray(R"({"success":true,"users":[)") + kUser + "]}"),
       [](api::VeltrixApi& a) {
         // The answer wraps the shared user object in a "users" array next to the success flag, so
         // one entry is expected.
         EXPECT_EQ(runTask(a.getTeamApi().searchNewTeamUser(5, "")).data->users()->size(), 1u);
       }},
      {"addTeamUser",
       "POST",
       "/team/user/add",
       {{"team_id", "5"}, {"assignment_role", "1"}, {"user_id", "7"}},
       "",
       std::nullopt,
       ok(),
       expectSuccess([](api::VeltrixApi& a) { return a.getTeamApi().addTeamUser(5, AssignmentRole::field, 7); })},
      {"deleteTeamUser",
       "POST",
       "/team/user/delete",
       {{"team_user_id", "9"}},
       "",
       std::nullopt,
       FakeResponse::json("{}"),
       expectStatus([](api::VeltrixApi& a) { return a.getTeamApi().deleteTeamUser(9); })},
  };
  runExchanges(service, *api, exchanges);
}

// Two styles of request meet in this test: calls with a few plain arguments put them in the query,
// while calls that take a model object send it as a JSON body. Each row's content type and
// expected body follow from that choice.
TEST_F(ApiTest, BuilderDivisionAndMarketEndpoints) {
  const auto accountCreate = fromJson<AccountCreate>(R"({"market_id":4,"account_name":"Acme Homes"})");
  // An update names its changed fields through flags: account_name holds the new value and
  // has_account_name says that it is meant to be applied. The last part of this test looks at the
  // flags that are left out here.
  const auto accountUpdate =
      fromJson<AccountUpdate>(R"({"account_id":8,"account_name":"Acme","has_account_name":true})");
  // Holds only the id, so the rest of the object takes what the deserializer gives to members that
  // are not in the text.
  const auto divisionUpdate = fromJson<DivisionUpdate>(R"({"division_id":3})");
  const auto triggerCreate = fromJson<JobSiteTaskTriggerCreate>(
      R"({"division_id":3,"product_type":1,"should_skip_task":false,"stage_type":1,"stage_value":2,)"
      R"("job_site_task_name_id":6})");
  // The same fields as for creation plus the id of the trigger to change, 11, which the delete row
  // also uses. should_skip_task is true here and false above, so the two bodies cannot be mistaken
  // for each other.
  const auto triggerUpdate = fromJson<JobSiteTaskTriggerUpdate>(
      R"({"division_id":3,"product_type":1,"should_skip_task":true,"stage_type":1,"stage_value":2,)"
      R"("job_site_task_name_id":6,"job_site_task_trigger_id":11})");
  // The objects built above serve twice, as argument of the call and, through objectForm, as the
  // body expected on the wire. A change to how a model is serialized may therefore move both sides
  // together, which is why some members are also checked by name after the table.
  std::vector<Exchange> exchanges = {
      {"newAccount",
       "POST",
       "/account/new",
       {},
       kJson,
       objectForm(accountCreate),
       ok(),
       expectSuccess([&](api::VeltrixApi& a) { return a.getAccountApi().newAccount(accountCreate); })},
      {"updateAccount",
       "POST",
       "/account/update",
       {},
       kJson,
       objectForm(accountUpdate),
       refused(),
       expectSuccess([&](api::VeltrixApi& a) { return a.getAccountApi().updateAccount(accountUpdate); }, false)},
      {"addDivisionAccountConfig",
       "POST",
       "/account/division/add",
       {{"division_id", "3"}, {"account_id", "8"}, {"division_account_name", QString::fromUtf8("Acmé North & Co")}},
       "",
       std::nullopt,
       ok(),
       expectSuccess([](api::VeltrixApi& a) {
         // The name mixes a letter outside ASCII with a separator. "é" takes two bytes in UTF-8,
         // each of which needs its own escape in a URL, and the "&" must not start a new
         // parameter. The expected pair is built with the same conversion.
         return a.getAccountApi().addDivisionAccountConfig(3, 8, QString::fromUtf8("Acmé North & Co"));
       })},
      {"deleteDivisionAccountConfig",
       "POST",
       "/account/division/delete",
       {{"division_account_config_id", "12"}},
       "",
       std::nullopt,
       FakeResponse::json("{}"),
       expectStatus([](api::VeltrixApi& a) { return a.getAccountApi().deleteDivisionAccountConfig(12); })},
      {"newDivision",
       "POST",
       "/division/new",
       {{"division_name", "North Texas"}},
       "",
       std::nullopt,
       ok(),
       expectSuccess([](api::VeltrixApi& a) { return a.getDivisionApi().newDivision("North Texas"); })},
      {"updateDivision",
       "POST",
       "/division/update",
       {},
       kJson,
       objectForm(divisionUpdate),
       ok(),
       expectSuccess([&](api::VeltrixApi& a) { return a.getDivisionApi().updateDivision(divisionUpdate); })},
      {"addDivisionMarket",
       "POST",
       "/division/market/add",
       {{"division_id", "3"}, {"market_id", "7"}},
       "",
       std::nullopt,
       ok(),
       expectSuccess([](api::VeltrixApi& a) { return a.getDivisionApi().addDivisionMarket(3, 7); })},
      {"deleteDivisionMarket",
       "POST",
       "/division/market/delete",
       {{"division_market_id", "2"}},
       "",
       std::nullopt,
       FakeResponse::json("{}"),
       expectStatus([](api::VeltrixApi& a) { return a.getDivisionApi().deleteDivisionMarket(2); })},
      {"getJobSiteTaskNames",
       "GET",
       "/division/triggers/jobsite/names",
       {},
       "",
       std::nullopt,
       FakeResponse::json(R"([{"job_site_task_name_id":1,"task_name":"Order cabinets"}])"),
       [](api::VeltrixApi& a) {
         // This answer is a bare JSON array and not an envelope, so the data is the list itself
         // and there is no success flag to check.
         const auto r = runTask(a.getDivisionApi().getJobSiteTaskNames());
         // The size is asserted, not merely expected, because the next line reads element 0.
         ASSERT_EQ(r.data->size(), 1u);
         EXPECT_EQ((*r.data)[0].taskName(), "Order cabinets");
       }},
      {"getJobSiteTaskTriggers",
       "GET",
       "/division/triggers/jobsite",
       {{"division_id", "3"}},
       "",
       std::nullopt,
       FakeResponse::json("[]"),
       [](api::VeltrixApi& a) { EXPECT_TRUE(runTask(a.getDivisionApi().getJobSiteTaskTriggers(3)).data->empty()); }},
      {"addJobSiteTaskTrigger",
       "POST",
       "/division/triggers/jobsite/add",
       {},
       kJson,
       objectForm(triggerCreate),
       ok(),
       expectSuccess([&](api::VeltrixApi& a) { return a.getDivisionApi().addJobSiteTaskTrigger(triggerCreate); })},
      {"updateJobSiteTaskTrigger",
       "POST",
       "/division/triggers/jobsite/update",
       {},
       kJson,
       objectForm(triggerUpdate),
       refused(),
       expectSuccess([&](api::VeltrixApi& a) { return a.getDivisionApi().updateJobSiteTaskTrigger(triggerUpdate); },
                     false)},
      {"deleteJobSiteTaskTrigger",
       "POST",
       "/division/triggers/jobsite/delete",
       {{"job_site_task_trigger_id", "11"}},
       "",
       std::nullopt,
       FakeResponse::json("{}"),
       expectStatus([](api::VeltrixApi& a) { return a.getDivisionApi().deleteJobSiteTaskTrigger(11); })},
      {"newMarket",
       "POST",
       "/market/new",
       {{"market_name", "Austin"}},
       "",
       std::nullopt,
       ok(),
       expectSuccess([](api::VeltrixApi& a) { return a.getMarketApi().newMarket("Austin"); })},
  };
  // After this the last recorded request is the one for the market, so the account update is sent
  // once more before its body is examined.
  runExchanges(service, *api, exchanges);

  // Update requests send every "has_" flag, false unless set.
  runTask(api->getAccountApi().updateAccount(accountUpdate));
  // The body is parsed as plain JSON and not back into an AccountUpdate, since the model could
  // fill in a missing flag and hide that it was never sent.
  const auto body = nlohmann::ordered_json::parse(service.last().body.toStdString());
  EXPECT_EQ(body["has_account_name"], true);
  // rfind with start position 0 can match only at the beginning, so it works as a prefix test:
  // "has_account_name" matches, "account_id" does not. Going through whatever keys are present
  // means that a flag added to the model later is covered without a change here.
  for (const auto& [key, value] : body.items())
    if (key.rfind("has_", 0) == 0 && key != "has_account_name") EXPECT_EQ(value, false) << key;
}

// Covers the communities and the crawler's proposals for them. The object forms go out as JSON and
// the rest as query pairs. The table takes in a missing answer and a bare number as well as
// envelopes, and the two odd answers to the pending count are tried after it.
TEST_F(ApiTest, CommunityAndCrawlerEndpoints) {
  const auto create = fromJson<CommunityCreate>(R"({"market_id":4,"community_name":"Oak Hills","account_ids":[8]})");
  // An update with nothing but the id, which the service refuses in this table; the refusal is
  // expected as decoded data with a false flag.
  const auto update = fromJson<CommunityUpdate>(R"({"community_id":40})");
  // One search hit whose assignment_type is 1, the number that the user search must turn into
  // AssignmentType::team.
  const char* hits = R"([{"assigned_entity_id":12,"assignment_type":1,"name":"Team A"}])";
  std::vector<Exchange> exchanges = {
      {"newCommunity",
       "POST",
       "/community/new",
       {},
       kJson,
       objectForm(create),
       ok(),
       expectSuccess([&](api::VeltrixApi& a) { return a.getCommunityApi().newCommunity(create); })},
      {"updateCommunity",
       "POST",
       "/community/update",
       {},
       kJson,
       objectForm(update),
       refused(),
       expectSuccess([&](api::VeltrixApi& a) { return a.getCommunityApi().updateCommunity(update); }, false)},
      {"deleteCommunity",
       "POST",
       "/community/delete",
       {{"community_id", "40"}},
       "",
       std::nullopt,
       FakeResponse::json("{}"),
       expectStatus([](api::VeltrixApi& a) { return a.getCommunityApi().deleteCommunity(40); })},
      {"addCommunityAccount",
       "POST",
       "/community/account/add",
       {{"community_id", "40"}, {"account_id", "8"}},
       "",
       std::nullopt,
       ok(),
       expectSuccess([](api::VeltrixApi& a) { return a.getCommunityApi().addCommunityAccount(40, 8); })},
      {"deleteCommunityAccount",
       "POST",
       "/community/account/delete",
       {{"community_account_id", "2"}},
       "",
       std::nullopt,
       FakeResponse::json("{}"),
       expectStatus([](api::VeltrixApi& a) { return a.getCommunityApi().deleteCommunityAccount(2); })},
      {"createCommunityAlias",
       "POST",
       "/community/alias/new",
       {{"community_id", "40"}, {"alias_name", "Oak + Hill"}},
       "",
       std::nullopt,
       ok(),
       expectSuccess([](api::VeltrixApi& a) { return a.getCommunityApi().createCommunityAlias(40, "Oak + Hill"); })},
      {"updateCommunityAlias",
       "POST",
       "/community/alias/update",
       {{"community_alias_id", "6"}, {"alias_name", "Oaks"}},
       "",
       std::nullopt,
       ok(),
       expectSuccess([](api::VeltrixApi& a) { return a.getCommunityApi().updateCommunityAlias(6, "Oaks"); })},
      {"deleteCommunityAlias",
       "POST",
       "/community/alias/delete",
       {{"community_alias_id", "6"}},
       "",
       std::nullopt,
       FakeResponse::json("{}"),
       expectStatus([](api::VeltrixApi& a) { return a.getCommunityApi().deleteCommunityAlias(6); })},
      {"createCommunityAssignment",
       "POST",
       "/community/assignment/new",
       {{"assignment_type", "1"}, {"assigned_entity_id", "12"}, {"assignment_role", "0"}, {"community_id", "40"}},
       "",
       std::nullopt,
       ok(),
       expectSuccess([](api::VeltrixApi& a) {
         // Both enums travel as numbers: team becomes "1" and the role none becomes "0". A role of
         // none is therefore still sent and not left out of the query, unlike the optional alias
         // of crawlerCommunityNew.
         return a.getCommunityApi().createCommunityAssignment(AssignmentType::team, 12, AssignmentRole::none, 40);
       })},
      {"deleteCommunityAssignment",
       "POST",
       "/community/assignment/delete",
       {{"community_assignment_id", "3"}},
       "",
       std::nullopt,
       FakeResponse::json("{}"),
       expectStatus([](api::VeltrixApi& a) { return a.getCommunityApi().deleteCommunityAssignment(3); })},
      {"searchAssignmentUser",
       "GET",
       "/community/assignment/search/user",
       {{"community_id", "40"}, {"search_text", "ann & bob"}},
       "",
       std::nullopt,
       FakeResponse::json(hits),
       [](api::VeltrixApi& a) {
         // The search text holds a "&" between spaces and must arrive as the single value "ann &
         // bob"; otherwise the service would look for "ann " alone.
         const auto r = runTask(a.getCommunityApi().searchAssignmentUser(40, "ann & bob"));
         ASSERT_EQ(r.data->size(), 1u);
         // The hit is of type team although the user search was asked: the type comes from the
         // answer and is not set from the call that was made.
         EXPECT_EQ((*r.data)[0].assignmentType(), AssignmentType::team);
       }},
      {"searchAssignmentTeam",
       "GET",
       "/community/assignment/search/team",
       {{"community_id", "40"}, {"search_text", ""}},
       "",
       std::nullopt,
       FakeResponse::empty(),
       [](api::VeltrixApi& a) { EXPECT_FALSE(runTask(a.getCommunityApi().searchAssignmentTeam(40, "")).data); }},
      {"getCrawlerPendingCount",
       "GET",
       "/crawler/community/pending",
       {},
       "",
       std::nullopt,
       FakeResponse::json("7"),
       [](api::VeltrixApi& a) { EXPECT_EQ(runTask(a.getCrawlerApi().getCrawlerPendingCount()).data, 7); }},
      {"crawlerCommunityList",
       "GET",
       "/crawler/community/list",
       {},
       "",
       std::nullopt,
       FakeResponse::json(
           R"([{"crawler_community_id":1,"builder_name":"Acme","community_name":"Oak",)"
           R"("market_choices":["Austin"],"status":0,"created_at":"2024-01-01T00:00:00Z","created_by":1,)"
           R"("updated_at":"2024-01-01T00:00:00Z","updated_by":1}])"),
       [](api::VeltrixApi& a) { EXPECT_EQ(runTask(a.getCrawlerApi().crawlerCommunityList()).data->size(), 1u); }},
      {"crawlerCommunityNew with an alias",
       "POST",
       "/crawler/community/new",
       {{"crawler_community_id", "1"},
        {"market_name", "Austin"},
        {"account_name", "Acme"},
        {"community_name", "Oak Hills"},
        {"alias_name", "Oak"}},
       "",
       std::nullopt,
       ok(),
       expectSuccess([](api::VeltrixApi& a) {
         // The alias is the optional last argument. Given, it adds a fifth pair, alias_name; left
         // out, as in the next row, the query has four pairs and no alias_name at all, so the
         // service can tell "no alias" from an alias without text.
         return a.getCrawlerApi().crawlerCommunityNew(1, "Austin", "Acme", "Oak Hills", QStringLiteral("Oak"));
       })},
      {"crawlerCommunityNew without an alias",
       "POST",
       "/crawler/community/new",
       {{"crawler_community_id", "1"}, {"market_name", "Austin"}, {"account_name", "Acme"}, {"community_name", "Oak"}},
       "",
       std::nullopt,
       ok(),
       expectSuccess(
           [](api::VeltrixApi& a) { return a.getCrawlerApi().crawlerCommunityNew(1, "Austin", "Acme", "Oak"); })},
      {"crawlerCommunityAlias",
       "POST",
       "/crawler/community/alias",
       {{"crawler_community_id", "1"}, {"community_id", "40"}, {"market_name", "Austin"}},
       "",
       std::nullopt,
       ok(),
       expectSuccess([](api::VeltrixApi& a) { return a.getCrawlerApi().crawlerCommunityAlias(1, 40, "Austin"); })},
      {"crawlerCommunityIgnore",
       "POST",
       "/crawler/community/ignore",
       {{"crawler_community_id", "1"}},
       "",
       std::nullopt,
       ok(),
       expectSuccess([](api::VeltrixApi& a) { return a.getCrawlerApi().crawlerCommunityIgnore(1); })},
      {"crawlerCommunityDelete",
       "POST",
       "/crawler/community/delete",
       {{"crawler_community_id", "1"}},
       "",
       std::nullopt,
       refused(),
       expectSuccess([](api::VeltrixApi& a) { return a.getCrawlerApi().crawlerCommunityDelete(1); }, false)},
  };
  // The lambdas hold references to create and update, so the table has to run inside this test's
  // scope.
  runExchanges(service, *api, exchanges);

  // The pending count: empty body gives absent data, an object fails to decode.
  service.on("GET", "/crawler/community/pending", FakeResponse::empty());
  // Here the test is for presence, not for the number: a count of 0 would still be present data. A
  // caller must therefore treat "no answer" and "nothing pending" as two cases.
  EXPECT_FALSE(runTask(api->getCrawlerApi().getCrawlerPendingCount()).data);
  service.on("GET", "/crawler/community/pending", FakeResponse::json(R"({"count":7})"));
  // The count must be a bare number such as the 7 in the table. An object that contains the number
  // is not unwrapped; the call fails instead.
  const auto error = expectFailure(api->getCrawlerApi().getCrawlerPendingCount());
  EXPECT_EQ(error.kind(), api::HttpErrorKind::Unknown);
  // The status stays 200 because the service did answer; what failed was turning the body into a
  // number. Code that handles errors cannot conclude from a 2xx status that the data was usable.
  EXPECT_EQ(error.statusCode(), 200);
}

}  // namespace
}  // namespace veltrix::test
