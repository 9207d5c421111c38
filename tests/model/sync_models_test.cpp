// The sync answer and its batches.

#include "model/sync_response.h"
#include "model_test_support.h"
#include "organisation_samples.h"

#include <gmock/gmock.h>

namespace veltrix {
namespace {

using namespace veltrix::test;
using ::testing::HasSubstr;

// Holds just the two required members, so each list a test sees from it was supplied by the reader
// and not by the text. The server time has six decimals to show that microseconds survive the
// read.
constexpr const char* kBatch = R"({"sync_type":"delta","server_time":"2024-05-01T08:00:00.123456Z"})";
// A batch's members as it is written: every list, even an empty one, in this order.
const std::vector<std::string> kResultKeys{"sync_type",
                                           "server_time",
                                           "sync_keys",
                                           "divisions",
                                           "accounts",
                                           "account_masters",
                                           "division_account_configs",
                                           "division_markets",
                                           "communities",
                                           "job_sites",
                                           "job_site_tasks",
                                           "job_site_notes",
                                           "job_site_note_attachments",
                                           "markets",
                                           "workorders",
                                           "community_aliases",
                                           "community_assignments",
                                           "community_accounts",
                                           "users",
                                           "user_divisions",
                                           "user_markets",
                                           "teams",
                                           "team_users",
                                           "deleted_rows"};

// Reading "{}" must leave a present, empty list: the next check looks through results() without
// testing for absence, and the list is written back although the input had none.
TEST(SyncResponse, AnEmptyAnswerHasNoBatches) {
  const auto empty = standardSerializers().fromText<SyncResponse>("{}");
  EXPECT_TRUE(empty.results()->empty());
  EXPECT_EQ(standardSerializers().toText(empty), R"({"results":[]})");
}

// Reads the smallest valid batch and compares its written keys with kResultKeys, order included,
// so a list added, dropped or moved in the record has to be changed in that table too.
TEST(SyncResults, EveryListIsWrittenEvenWhenEmpty) {
  const auto batch = standardSerializers().fromText<SyncResults>(kBatch);
  EXPECT_EQ(batch.syncType(), QStringLiteral("delta"));
  EXPECT_EQ(batch.serverTime().toIso8601(), "2024-05-01T08:00:00.123456Z");
  const Json object = objectOf(batch);
  const auto keys = keysOf(object);
  EXPECT_EQ(keys, kResultKeys);
  // Starts at 2 because entries 0 and 1 are sync_type and server_time; the other 22 keys are
  // lists. The key is streamed so that a failure says which list was not [].
  for (std::size_t i = 2; i < keys.size(); ++i) EXPECT_EQ(object[keys[i]], Json::array()) << keys[i];
  // Any kind of batch reads; unknown keys are dropped.
  const auto odd = standardSerializers().fromText<SyncResults>(
      R"({"sync_type":"partial","server_time":"2024-05-01T08:00:00Z","sync_keys":[5,6],"surprise":{"a":1}})");
  // The kind is kept as plain text and not checked against known kinds, so "partial" comes back
  // unchanged.
  EXPECT_EQ(odd.syncType(), QStringLiteral("partial"));
  EXPECT_EQ(odd.syncKeys(), (wire::List<std::int64_t>{5, 6}));
  EXPECT_THAT(standardSerializers().toText(odd), ::testing::Not(HasSubstr("surprise")));
  // The round trip starts from the value already read, so the dropped key plays no part in the
  // comparison.
  expectRoundTrip(odd);
}

// Members are checked in declaration order and the first gap is reported: "{}" lacks both, yet the
// error names syncType. The message uses the member name, not the wire key sync_type.
TEST(SyncResults, NeedsItsKindAndServerTime) {
  EXPECT_THAT(readError<SyncResults>(standardSerializers(), R"({"server_time":"2024-05-01T08:00:00Z"})"),
              HasSubstr(missing("SyncResults", "syncType")));
  EXPECT_THAT(readError<SyncResults>(standardSerializers(), "{}"), HasSubstr(missing("SyncResults", "syncType")));
  EXPECT_THAT(readError<SyncResults>(standardSerializers(), R"({"sync_type":"initial"})"),
              HasSubstr(missing("SyncResults", "serverTime")));
}

// Fills 15 of the 22 lists. The job site lists, workorders, sync_keys and deleted_rows stay
// untouched and must still show up among the written keys.
TEST(SyncResults, CarriesTheOrganisationListsInWireOrder) {
  using namespace veltrix::test::org;
  SyncResultsBuilder b;
  // Setters return the batch builder and can be chained, while a call such as divisions() gives
  // the builder of that list, so each list below needs a statement of its own.
  b.syncType("initial").serverTime(at("2024-05-01T08:00:00Z"));
  b.divisions().add(division());
  b.accounts().add(account());
  b.accountMasters().add(accountMaster());
  b.divisionAccountConfigs().add(divisionAccountConfig());
  b.divisionMarkets().add(divisionMarket());
  b.communities().add(community());
  b.markets().add(market());
  b.communityAliases().add(communityAlias());
  b.communityAssignments().add(communityAssignment());
  // The second record gets another id, which makes this the one list here with two entries; the
  // size check further down relies on that.
  b.communityAccounts().add(communityAccount()).add(communityAccount(44));
  b.users().add(user());
  // Built member by member with user 51, the same id that the user() sample carries.
  b.userDivisions().add(UserDivisionBuilder()
                            .userDivisionId(81)
                            .userId(51)
                            .divisionId(21)
                            .createdAt(kCreated)
                            .createdBy(1)
                            .updatedAt(kUpdated)
                            .updatedBy(2)
                            .build());
  b.userMarkets().add(UserMarketBuilder()
                          .userMarketId(82)
                          .userId(51)
                          .marketId(13)
                          .createdAt(kCreated)
                          .createdBy(1)
                          .updatedAt(kUpdated)
                          .updatedBy(2)
                          .build());
  b.teams().add(team());
  b.teamUsers().add(teamUser());
  const SyncResults batch = b.build();
  expectRoundTrip(batch);

  const Json object = objectOf(batch);
  // Compares the full key list again, now with most lists filled, to show that content does not
  // change the order or hide the empty ones.
  EXPECT_EQ(keysOf(object), kResultKeys);
  EXPECT_EQ(object["community_accounts"].size(), 2u);
  EXPECT_EQ(object["users"][0]["user_id"], 51);

  // A batch from the service with only some lists reads the rest as empty.
  const auto partial = standardSerializers().fromText<SyncResults>(
      R"({"sync_type":"delta","server_time":"2024-05-01T08:00:00Z","markets":[)" + objectOf(market()).dump() + "]}");
  // Has to be an ASSERT: the next line indexes entry 0, which would read past the end if the list
  // were empty.
  ASSERT_EQ(partial.markets().size(), 1u);
  EXPECT_EQ(partial.markets()[0], market());
  EXPECT_TRUE(partial.teamUsers().empty());
  EXPECT_TRUE(partial.divisions().empty());
}

// One bad record deep in one list rejects everything, so a caller gets no partial batches. The
// error is built from the outside in, here SyncResponse, SyncResults, JobSite, and ends with the
// first member missing after job_site_id.
TEST(SyncResponse, ABadRecordFailsTheWholeAnswer) {
  EXPECT_EQ(
      readError<SyncResponse>(
          standardSerializers(),
          R"({"results":[{"sync_type":"delta","server_time":"2024-05-01T08:00:00Z","job_sites":[{"job_site_id":1}]}]})"),
      "Deserializing to 'SyncResponse' failed due to: Deserializing to 'SyncResults' failed due to: "
      "Deserializing to 'JobSite' failed due to: " +
          missing("JobSite", "jobSiteIdExternal"));
  // The row has its id, but 20 is no code of EntityType. A failing enumeration adds its own level
  // to the chain below DeletedRow; the outer levels are left to the exact comparison above.
  EXPECT_THAT(
      readError<SyncResponse>(
          standardSerializers(),
          R"({"results":[{"sync_type":"delta","server_time":"2024-05-01T08:00:00Z","deleted_rows":[{"entity_type":20,"entity_id":1}]}]})"),
      HasSubstr("Deserializing to 'DeletedRow' failed due to: Deserializing to 'EntityType' failed due to: Invalid "
                "argument(s)"));
}

// Sends a built batch through the serializers alone and then inside an answer. Lists that get no
// entry here, such as workorders, take the trip empty.
TEST(SyncResults, EveryListRoundTrips) {
  SyncResultsBuilder b;
  b.syncType("initial").serverTime(at("2024-05-01T08:00:00Z"));
  b.syncKeys().add(9);
  b.divisions().add(org::division());
  b.accounts().add(org::account());
  b.accountMasters().add(org::accountMaster());
  b.divisionAccountConfigs().add(org::divisionAccountConfig());
  b.divisionMarkets().add(org::divisionMarket());
  b.communities().add(org::community());
  b.markets().add(org::market());
  b.communityAliases().add(org::communityAlias());
  b.communityAssignments().add(org::communityAssignment());
  b.communityAccounts().add(org::communityAccount());
  // Two users with different ids, so that the order of entries counts in the comparison as well.
  b.users().add(org::user()).add(org::user(52));
  b.teams().add(org::team());
  b.teamUsers().add(org::teamUser());
  // The external id is left unset, which covers a deleted row with only its required members.
  b.deletedRows().add(DeletedRowBuilder().entityType(EntityType::user).entityId(3).build());
  const SyncResults batch = b.build();
  expectRoundTrip(batch);
  SyncResponseBuilder answer;
  // rebuild returns a changed copy and leaves batch as it was, so the answer holds two batches
  // that differ only in kind, "initial" before "delta".
  answer.results().add(batch).add(batch.rebuild([](SyncResultsBuilder& r) { r.syncType("delta"); }));
  expectRoundTrip(answer.build());
}

TEST(SyncResponse, BatchesKeepTheirOrder) {
  const auto answer = standardSerializers().fromText<SyncResponse>(
      R"({"results":[{"sync_type":"initial","server_time":"2024-05-01T08:00:00Z","sync_keys":[1]},)"
      R"({"sync_type":"delta","server_time":"2024-05-01T08:00:30Z","deleted_rows":[{"entity_type":18,"entity_id":4,"entity_id_external":"N4"}]}]})");
  // Stops the test before the indexing below if a batch was lost.
  ASSERT_EQ(answer.results()->size(), 2u);
  EXPECT_EQ((*answer.results())[0].syncType(), QStringLiteral("initial"));
  // The wire carries the number 18, which must come out as the member jobSiteNote. Finding it in
  // entry 1 also proves that the second batch stayed second.
  EXPECT_EQ((*answer.results())[1].deletedRows()[0].entityType(), EntityType::jobSiteNote);
  expectRoundTrip(answer);
}

}  // namespace
}  // namespace veltrix
