// The builders, divisions and markets part of the sample world: national
// builders, a second and a third division, two more markets, builders with
// national builders and note recipients, division links of builders, and
// the answers of the builder, division and market endpoints (each change is
// echoed as the service would store it).

#include <tuple>

#include "fake_service/fake_service.h"
#include "fake_service/sample_answers.h"
#include "fake_service/sample_data.h"
#include "fake_service/sample_store.h"
#include "model/account.h"
#include "model/account_master.h"
#include "model/community_account.h"
#include "model/division.h"
#include "model/division_account_config.h"
#include "model/division_market.h"
#include "model/lot_grid_config.h"
#include "model/market.h"
#include "model/serializers.h"
#include "model/sync_results.h"

namespace veltrix::sample {

namespace {

using test::FakeResponse;
using test::RecordedRequest;

// One fixed stamp for the seed records of addOrgSamples, so they carry the same time in each run.
// Records made by a request go through withAudit instead.
const RecordStamp stamped(Timestamp::utc({2024, 3, 4, 10}));
// Shared by the builders, divisions, markets and links made here, so no two of them get the same
// id. The start lies above the seed ids below, which end at 23063; a new seed id must stay under
// it. SampleStore::reset does not restart the sequence.
IdSequence nextId(23500);

FakeResponse newAccount(const RecordedRequest& request) {
  const Json create = bodyOf(request);
  const std::string name = create.is_object() ? create.value("account_name", std::string()) : std::string();
  // A body that is no JSON object also ends here, because its name was read as empty; the reads of
  // create below rely on that. Refusing before nextId and keep means a refused request uses no id
  // and leaves the store as it was.
  if (name.empty()) return jsonAnswer(refusal("A builder needs a name"));
  const std::int64_t id = nextId();
  Json account = withAudit({{"account_id", id},
                            {"market_id", create.value("market_id", std::int64_t(1))},
                            {"account_name", name},
                            {"note_email_recipients", Json::array()}});
  // Without a national builder in the request the key stays out of the record altogether, rather
  // than being null.
  if (create.contains("account_master_id")) account["account_master_id"] = create["account_master_id"];
  SampleStore::world().keep("accounts", account);
  Json body = success("account", account);
  // A builder made inside a division is answered with its link too. For account_name "Zed Homes"
  // and division_id 1, the answer holds the account and a division_account_config that carries the
  // new account's id, division 1 and the name "Zed Homes". The link takes a second id from the
  // same sequence.
  if (create.contains("division_id")) {
    body["division_account_config"] = withAudit({{"division_account_config_id", nextId()},
                                                 {"division_id", create["division_id"]},
                                                 {"account_id", id},
                                                 {"division_account_name", name}});
  }
  return jsonAnswer(body);
}

FakeResponse updatedAccount(const RecordedRequest& request) {
  // Clearing the national builder arrives as a null account_master_id. Erasing the key gives the
  // builder the same form as one that newAccount made without a national builder. The contains
  // test comes first because operator[] on a non-const object would add the missing key.
  const auto dropClearedNationalBuilder = [](Json& account, const Json&) {
    if (account.contains("account_master_id") && account["account_master_id"].is_null())
      account.erase("account_master_id");
  };
  return updateStored("accounts", request, "account_id", "account", "No such builder", dropClearedNationalBuilder);
}

FakeResponse updatedDivision(const RecordedRequest& request) {
  return updateStored("divisions", request, "division_id", "division", "No such division");
}

FakeResponse newDivision(const RecordedRequest& request) {
  const QString name = request.queryValue(QStringLiteral("division_name"));
  // Trimming serves this test only: a name of blanks is refused, while " West " is stored with its
  // blanks.
  if (name.trimmed().isEmpty()) return jsonAnswer(refusal("A division needs a name"));
  const std::int64_t id = nextId();
  // The name is the one value taken from the request; the rest are fixed defaults. The pad length
  // of 0, the 14 overdue days and the empty column list match the seed divisions in addOrgSamples.
  Json division = withAudit({{"division_id", id},
                             {"division_name", name.toStdString()},
                             {"default_identifier_method", 2},
                             {"lot_grid_config", {{"columns", Json::array()}}},
                             {"default_lot_pad_length", 0},
                             {"status_overdue_days", 14},
                             {"enable_email_note_self", false},
                             {"is_user_assigned", true}});
  SampleStore::world().keep("divisions", division);
  return jsonAnswer(success("division", division));
}

FakeResponse newMarket(const RecordedRequest& request) {
  const QString name = request.queryValue(QStringLiteral("market_name"));
  if (name.trimmed().isEmpty()) return jsonAnswer(refusal("A market needs a name"));
  const Json market =
      withAudit({{"market_id", nextId()}, {"market_name", name.toStdString()}, {"is_user_assigned", true}});
  SampleStore::world().keep("markets", market);
  return jsonAnswer(success("market", market));
}

// Each call takes a new id, so posting the same division and builder twice keeps two links. The id
// in the answer is the one the delete route expects.
FakeResponse addedDivisionLink(const RecordedRequest& request) {
  const Json link =
      withAudit({{"division_account_config_id", nextId()},
                 {"division_id", queryInt(request, "division_id")},
                 {"account_id", queryInt(request, "account_id")},
                 {"division_account_name", request.queryValue(QStringLiteral("division_account_name")).toStdString()}});
  SampleStore::world().keep("division_account_configs", link);
  return jsonAnswer(success("division_account_config", link));
}

FakeResponse addedDivisionMarket(const RecordedRequest& request) {
  const Json link = withAudit({{"division_market_id", nextId()},
                               {"division_id", queryInt(request, "division_id")},
                               {"market_id", queryInt(request, "market_id")}});
  SampleStore::world().keep("division_markets", link);
  return jsonAnswer(success("division_market", link));
}

// A deletion of the record of `list` named by the query's `key`.
test::FakeService::Handler removed(const char* list, const char* key) {
  // The handler outlives this call and holds the bare pointers, so list and key must be string
  // literals or live as long as the service.
  return [list, key](const RecordedRequest& request) {
    // The result of remove is not looked at: deleting a record that is already gone answers
    // success as well.
    SampleStore::world().remove(list, queryInt(request, key));
    return FakeResponse::json(R"({"success":true})");
  };
}

}  // namespace

// The seeds refer to each other by id: the builders to the national builders and to market 23010,
// the division links to divisions 23001 and 23002. Ids such as 1, 2, 10, 100 and 102 are not made
// here and must come from the other samples. Changing an id means changing it in each table that
// uses it.
void addOrgSamples(SyncResultsBuilder& results) {
  // Only the first element names its type; the braced ones after it take the type deduced from it.
  // The tables below work the same way.
  for (const auto& [id, name] :
       {std::pair<std::int64_t, const char*>{23030, "Lennox National"}, {23031, "Summit Homes Group"}}) {
    AccountMasterBuilder b;
    b.accountMasterId(id).accountMasterName(QString::fromUtf8(name));
    results.accountMasters().add(stamped(b).build());
  }
  for (const auto& [id, name, assigned] :
       {std::tuple<std::int64_t, const char*, bool>{23010, "Galveston", true}, {23011, "El Paso", false}}) {
    MarketBuilder b;
    b.marketId(id).marketName(QString::fromUtf8(name)).isUserAssigned(assigned);
    results.markets().add(stamped(b).build());
  }
  // The two divisions differ in identifier method and in whether the user is assigned, and only
  // 23001 has emailing of own notes on, so both sides of each setting occur.
  for (const auto& [id, name, method, assigned] : {std::tuple<std::int64_t, const char*, IdentifierMethod, bool>{
                                                       23001, "North Texas", IdentifierMethod::address, true},
                                                   {23002, "West Texas", IdentifierMethod::manual, false}}) {
    DivisionBuilder b;
    b.divisionId(id)
        .divisionName(QString::fromUtf8(name))
        .defaultIdentifierMethod(method)
        .lotGridConfig(LotGridConfigBuilder().columns(wire::List<LotGridColumnConfig>()).build())
        .defaultLotPadLength(0)
        .statusOverdueDays(14)
        .enableEmailNoteSelf(id == 23001)
        .isUserAssigned(assigned);
    results.divisions().add(stamped(b).build());
  }
  // Many to many in both directions: division 23001 has markets 2 and 23010, and market 23010
  // belongs to divisions 23001 and 23002.
  for (const auto& [id, division, market] : {std::tuple<std::int64_t, std::int64_t, std::int64_t>{23021, 23001, 2},
                                             {23022, 23002, 23010},
                                             {23023, 23001, 23010}}) {
    DivisionMarketBuilder b;
    b.divisionMarketId(id).divisionId(division).marketId(market);
    results.divisionMarkets().add(stamped(b).build());
  }
  // Lakeside has two note recipients and Harbor Point names none. The stamp is handed to
  // sampleBuilders, so the loop adds the finished records without stamping them again.
  for (const Account& builder :
       sampleBuilders({{23040,
                        1,
                        "Lakeside Homes",
                        23030,
                        {QStringLiteral("office@lakeside.example"), QStringLiteral("pm@lakeside.example")}},
                       {23041, 23010, "Harbor Point Builders", 23031}},
                      stamped)) {
    results.accounts().add(builder);
  }
  // Lakeside builds in Oak Ridge beside Acme.
  CommunityAccountBuilder link;
  link.communityAccountId(23050).communityId(10).accountId(23040);
  results.communityAccounts().add(stamped(link).build());
  // Builder 100 is linked to two divisions under different names, "Acme Homes" in 1 and "Acme
  // Homes North" in 23001: the name shown in a division belongs to the link, not to the builder.
  for (const auto& [id, division, account, name] :
       {std::tuple<std::int64_t, std::int64_t, std::int64_t, const char*>{23060, 1, 100, "Acme Homes"},
        {23061, 1, 23040, "Lakeside Homes"},
        {23062, 23001, 102, "Cedar Crest Homes"},
        {23063, 23001, 100, "Acme Homes North"}}) {
    DivisionAccountConfigBuilder b;
    b.divisionAccountConfigId(id).divisionId(division).accountId(account).divisionAccountName(QString::fromUtf8(name));
    results.divisionAccountConfigs().add(stamped(b).build());
  }
}

void serveOrgSample(test::FakeService& service, const SignedInGuard& signedIn) {
  // Puts each handler behind the sign-in guard, so a route added through this helper cannot miss
  // it.
  const auto post = [&](const char* route, test::FakeService::Handler answer) {
    service.on("POST", QString::fromUtf8(route), signedIn(std::move(answer)));
  };
  post("/account/new", &newAccount);
  post("/account/update", &updatedAccount);
  post("/account/division/add", &addedDivisionLink);
  // The list name must be one that the store's listKeys knows; a misspelt one throws
  // std::logic_error when the request comes, not here.
  post("/account/division/delete", removed("division_account_configs", "division_account_config_id"));
  post("/division/new", &newDivision);
  post("/division/update", &updatedDivision);
  post("/division/market/add", &addedDivisionMarket);
  post("/division/market/delete", removed("division_markets", "division_market_id"));
  post("/market/new", &newMarket);
}

}  // namespace veltrix::sample
