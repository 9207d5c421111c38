// The lot record, its requests and envelopes, and the deleted-row record:
// one strong round trip each, and what each departs from the common rules.

#include "model/deleted_row.h"
#include "model/job_site.h"
#include "model/job_site_create.h"
#include "model/job_site_result.h"
#include "model/job_site_update.h"
#include "model/serializers.h"
#include "model/success_response.h"
#include "model/sync_status.h"
#include "model_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace veltrix {
namespace {

using namespace veltrix::test;

// Exercises the lot record, its create and update requests, its result envelope, the plain success
// envelope and the deleted-row record through two JSON forms. Here standardSerializers() writes
// objects with named keys, while serializers() writes one flat list of alternating keys and
// values. requiredLot() hands out a builder holding just the members a lot cannot be built
// without, and fullLot() extends it. The tests build values from these, send them through both
// forms with expectRoundTrip, then alter the JSON or the builder to pin key order, defaults and
// the exact error texts. Each test makes its own values, so their order does not matter.
JobSiteBuilder requiredLot() {
  JobSiteBuilder b;
  b.jobSiteId(1234).jobSiteIdExternal("Vx9_abc").communityId(7).accountId(8).identifier("Lot 12 Blk 3");
  b.identifierMethod(IdentifierMethod::lotBlock).sourceType(JobSiteSource::manual);
  b.foundationStatus(FoundationStatus::complete).framingStatus(FramingStatus::roof);
  b.preinspectionStatus(PreinspectionStatus::review).mechanicalStatus(MechanicalStatus::hvac);
  b.drywallStatus(DrywallStatus::taped).hvacStatus(true);
  b.cabinetStatus(ProductStatus::ready).tileStatus(ProductStatus::none).countertopStatus(ProductStatus::punch);
  b.backsplashStatus(ProductStatus::inProgress).lvtLvpStatus(ProductStatus::notApplicable);
  b.sheetVinylStatus(ProductStatus::complete).woodStatus(ProductStatus::undefined).carpetStatus(ProductStatus::none);
  b.createdAt(at("2024-01-02T03:04:05.000006Z")).createdBy(11).updatedAt(at("2024-05-01T08:00:00Z")).updatedBy(12);
  return b;
}

// Adds the 27 optional members to the 25 that requiredLot() sets, so a lot from here has a value
// for each of its 52 keys. A new optional member has to be set here too, or the key count in the
// declaration-order test no longer covers it.
JobSite fullLot() {
  JobSiteBuilder b = requiredLot();
  b.communityAliasId(99).jobNumber("J-1").lot("0012").block("3").jobAddress("12 Elm St").jobCity("Austin");
  // The buyer name holds letters outside ASCII on purpose of coverage: the round trips then also
  // check that text encoding survives.
  b.jobState("TX").jobZip("78701").buyerName("Ana Núñez");
  // All the status and completion times share this value. AnyMemberMakesADifference relies on it,
  // moving one of them from 12:00:00 to 12:00:01.
  const Timestamp t = at("2024-04-30T12:00:00Z");
  b.foundationUpdatedAt(t).framingUpdatedAt(t).preinspectionUpdatedAt(t).mechanicalUpdatedAt(t).drywallUpdatedAt(t);
  b.hvacUpdatedAt(t).cabinetUpdatedAt(t).tileUpdatedAt(t).countertopUpdatedAt(t).backsplashUpdatedAt(t);
  b.lvtLvpUpdatedAt(t).sheetVinylUpdatedAt(t).woodUpdatedAt(t).carpetUpdatedAt(t);
  b.orderEntryCompletedAt(t).lastVisitAt(t).jobSiteCompletedAt(t).maxStatusUpdatedAt(t);
  return b.build();
}

TEST(JobSite, RoundTripsWithEveryMemberInDeclarationOrder) {
  const JobSite lot = fullLot();
  expectRoundTrip(lot);
  const Json object = standardSerializers().toJson(lot);
  const std::vector<std::string> keys = keysOf(object);
  // 25 required members plus 27 optional ones. The front, back and middle checks that follow pin
  // the order without listing all the keys, so inserting a member before hvac_status shifts
  // indexes 26 and 27.
  ASSERT_EQ(keys.size(), 52u);
  EXPECT_EQ(keys.front(), "job_site_id");
  EXPECT_EQ(keys[26], "hvac_status");
  EXPECT_EQ(keys[27], "hvac_updated_at");
  EXPECT_EQ(keys.back(), "max_status_updated_at");
  // Enums are written as their numeric codes: roof is 4, and undefined is an ordinary value with
  // code -1, not an absent one.
  EXPECT_EQ(object["framing_status"], 4);
  EXPECT_EQ(object["wood_status"], -1);
  // The fraction keeps all six digits, so microseconds are not cut to milliseconds on the way out.
  EXPECT_EQ(object["created_at"], "2024-01-02T03:04:05.000006Z");
  EXPECT_EQ(object["lot"], "0012");
}

TEST(JobSite, OnlyRequiredMembersWriteTwentySixKeys) {
  const JobSite lot = requiredLot().build();
  const Json object = standardSerializers().toJson(lot);
  // The 25 required members and one more: max_status_updated_at is written as null when unset,
  // whereas the other unset members leave no key at all.
  EXPECT_EQ(object.size(), 26u);
  EXPECT_EQ(keysOf(object).back(), "max_status_updated_at");
  EXPECT_TRUE(object["max_status_updated_at"].is_null());
  // The list form holds a key and a value for each member, so 26 members give 26 x 2 = 52
  // elements. That this equals the key count of a full lot is a coincidence.
  EXPECT_EQ(serializers().toJson(lot).size(), 52u);
  expectRoundTrip(lot);
  Json withoutKey = object;
  withoutKey.erase("max_status_updated_at");
  // Reading treats the missing key like an explicit null, so a payload without it still gives an
  // equal lot.
  EXPECT_EQ(standardSerializers().fromJson<JobSite>(withoutKey), lot);
}

TEST(JobSite, AnyMemberMakesADifference) {
  const JobSite lot = fullLot();
  const JobSite other = lot.rebuild([](JobSiteBuilder& b) { b.hvacUpdatedAt(at("2024-04-30T12:00:01Z")); });
  EXPECT_NE(lot, other);
  EXPECT_NE(lot.toString(), other.toString());
  // The text form shows times with a space and three fraction digits, unlike the JSON form, and
  // puts each member on its own indented line. An unset member is left out of it, as the jobNumber
  // check shows.
  EXPECT_THAT(lot.toString().toStdString(), ::testing::HasSubstr("  hvacUpdatedAt=2024-04-30 12:00:00.000Z,\n"));
  EXPECT_THAT(requiredLot().build().toString().toStdString(), ::testing::Not(::testing::HasSubstr("jobNumber")));
}

TEST(JobSite, UnknownStatusCodesAndMissingMembersFailTheLot) {
  Json object = standardSerializers().toJson(fullLot());
  // No framing status has code 9. The read throws instead of falling back to undefined, so one
  // unknown code rejects the entire lot.
  object["framing_status"] = 9;
  EXPECT_THROW(standardSerializers().fromJson<JobSite>(object), wire::DeserializationError);
  object = standardSerializers().toJson(fullLot());
  object.erase("job_site_id");
  // Two required keys are gone, one near the start and one later. The expected message names only
  // jobSiteId, which shows that members are checked in declaration order and the first gap ends
  // the read.
  object.erase("updated_by");
  try {
    standardSerializers().fromJson<JobSite>(object);
    FAIL();
  } catch (const wire::DeserializationError& e) {
    EXPECT_STREQ(
        e.what(),
        R"(Deserializing to 'JobSite' failed due to: Tried to construct class "JobSite" with null for non-nullable field "jobSiteId".)");
  }
}

TEST(JobSiteResult, EnvelopeDefaultsAndNesting) {
  const auto bare = standardSerializers().fromText<JobSiteResult>(R"({"success":true})");
  EXPECT_FALSE(bare.jobSite());
  // In Qt a null QString compares equal to an empty one, so this accepts either. The text check
  // after it shows that the default is written out as "", while the absent lot gets no key.
  EXPECT_EQ(bare.message(), QString());
  EXPECT_EQ(standardSerializers().toText(bare), R"({"success":true,"message":""})");

  JobSiteResultBuilder b;
  b.jobSite(fullLot()).success(false).message("refused");
  const JobSiteResult refused = b.build();
  expectRoundTrip(refused);
  EXPECT_EQ(standardSerializers().fromText<JobSiteResult>(standardSerializers().toText(refused)).jobSite(), fullLot());

  // The message has a default but success has none, so an envelope without success cannot be read.
  EXPECT_THROW(standardSerializers().fromText<JobSiteResult>(R"({"message":"x"})"), wire::DeserializationError);
}

TEST(JobSiteResult, IncompleteLotsFailByReadOrByBuild) {
  Json lot = standardSerializers().toJson(fullLot());
  lot.erase("created_at");
  // Each inner pair starts with a string, so the JSON library builds an object here and not an
  // array of arrays.
  const Json answer = {{"job_site", lot}, {"success", true}};
  try {
    standardSerializers().fromJson<JobSiteResult>(answer);
    FAIL();
  } catch (const wire::DeserializationError& e) {
    // Each level of nesting puts its own "Deserializing to" prefix before the cause, outermost
    // type first, and the innermost text names the missing member.
    EXPECT_STREQ(e.what(),
                 "Deserializing to 'JobSiteResult' failed due to: Deserializing to 'JobSite' failed due to: "
                 R"(Tried to construct class "JobSite" with null for non-nullable field "createdAt".)");
  }
  JobSiteResultBuilder b;
  // jobSite() without an argument gives access to the nested builder, which makes the lot present
  // but incomplete. With only jobSiteId set, the next required member, jobSiteIdExternal, is the
  // one reported, and build() wraps that error with the name of the outer field.
  b.success(true).jobSite().jobSiteId(1);
  try {
    b.build();
    FAIL();
  } catch (const wire::NestedFieldError& e) {
    EXPECT_STREQ(e.what(),
                 R"(Tried to build class "JobSiteResult" but nested builder for field "jobSite" threw: )"
                 R"(Tried to construct class "JobSite" with null for non-nullable field "jobSiteIdExternal".)");
  }
}

TEST(SuccessResponse, NeedsSuccessAndDefaultsTheMessage) {
  // The two forms treat a null message differently: the object form replaces it with the default,
  // while the list form in the next check rejects it.
  EXPECT_EQ(standardSerializers().fromText<SuccessResponse>(R"({"success":false,"message":null})").message(),
            QString());
  EXPECT_THROW(serializers().fromText<SuccessResponse>(R"(["success",false,"message",null])"),
               wire::DeserializationError);
  try {
    SuccessResponseBuilder().build();
    FAIL();
  } catch (const wire::MissingFieldError& e) {
    EXPECT_STREQ(e.what(), R"(Tried to construct class "SuccessResponse" with null for non-nullable field "success".)");
  }
}

// The 32 flag keys of a lot update, in order.
std::vector<std::string> flagKeys() {
  std::vector<std::string> keys;
  for (const char* k : {"community_id",
                        "community_alias_id",
                        "account_id",
                        "identifier_method",
                        "identifier",
                        "job_address",
                        "job_number",
                        "lot",
                        "block",
                        "buyer_name",
                        "job_city",
                        "job_state",
                        "job_zip",
                        "source_type",
                        "foundation_status",
                        "framing_status",
                        "preinspection_status",
                        "mechanical_status",
                        "drywall_status",
                        "hvac_status",
                        "job_ready_status",
                        "cabinet_status",
                        "tile_status",
                        "countertop_status",
                        "backsplash_status",
                        "lvt_lvp_status",
                        "sheet_vinyl_status",
                        "wood_status",
                        "carpet_status",
                        "order_entry_completed_at",
                        "last_visit_at",
                        "job_site_completed_at"}) {
    // The prefix turns each value key into its flag key. The order of the list matters, because
    // ANewRequestCarriesEveryFlagFalse compares it with the written keys element by element.
    keys.push_back(std::string("has_") + k);
  }
  return keys;
}

TEST(JobSiteUpdate, ANewRequestCarriesEveryFlagFalse) {
  // Flags start as false, not as absent, so even a request that changes nothing writes 33 keys:
  // the identifier and 32 flags. The values themselves are unset and leave no key.
  const JobSiteUpdate update = JobSiteUpdateBuilder().jobSiteIdExternal("L1").build();
  const Json object = objectOf(update);
  std::vector<std::string> expected = {"job_site_id_external"};
  for (const auto& k : flagKeys()) expected.push_back(k);
  EXPECT_EQ(keysOf(object), expected);
  for (const auto& k : flagKeys()) EXPECT_EQ(object[k], false) << k;
  // A payload of only the identifier reads as the same request.
  EXPECT_EQ(serializers().fromText<JobSiteUpdate>(R"(["job_site_id_external","L1"])"), update);
  // A set flag does not make up for the identifier, the one member an update cannot be built
  // without.
  EXPECT_EQ(buildError(JobSiteUpdateBuilder().hasLot(true)), missing("JobSiteUpdate", "jobSiteIdExternal"));
}

TEST(JobSiteUpdate, EachValueStandsBeforeItsFlag) {
  JobSiteUpdateBuilder b;
  b.jobSiteIdExternal("L1").framingStatus(FramingStatus::roof).hasFramingStatus(true);
  b.hasOrderEntryCompletedAt(true);  // clears the date: a flag without its value
  // The value false must still be written. Treating it as unset would lose the difference between
  // setting the status to false and clearing it.
  b.hvacStatus(false).hasHvacStatus(true);
  const std::string text = standardSerializers().toText(b.build());
  // The searched text spans a neighbour on each side: foundation and preinspection show a lone
  // flag, while framing shows its value directly before its flag.
  EXPECT_NE(
      text.find(
          R"("has_foundation_status":false,"framing_status":4,"has_framing_status":true,"has_preinspection_status":false)"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("hvac_status":false,"has_hvac_status":true)"), std::string::npos);
  EXPECT_NE(text.find(R"("has_order_entry_completed_at":true)"), std::string::npos);
  // The opening quote in the pattern keeps it from matching inside has_order_entry_completed_at,
  // so this proves that the value key itself is absent.
  EXPECT_EQ(text.find(R"("order_entry_completed_at")"), std::string::npos);
  // The identifier and 32 flags make 33 keys, and the framing and hvac values add two. The cleared
  // date adds none.
  EXPECT_EQ(keysOf(Json::parse(text)).size(), 35u);
}

TEST(JobSiteUpdate, RoundTripsWithEveryPairSet) {
  JobSiteUpdateBuilder b;
  // The microseconds make the round trip fail if either form drops part of the fraction.
  const Timestamp t = at("2024-05-01T08:00:00.000123Z");
  b.jobSiteIdExternal("L1").communityId(1).communityAliasId(2).accountId(3).identifierMethod(IdentifierMethod::address);
  b.identifier("12 Elm").jobAddress("12 Elm").jobNumber("J").lot("0042").block("B").buyerName("Bo").jobCity("C");
  b.jobState("TX").jobZip("7").sourceType(JobSiteSource::crawler).foundationStatus(FoundationStatus::inProgress);
  b.framingStatus(FramingStatus::firstFloor).preinspectionStatus(PreinspectionStatus::none);
  b.mechanicalStatus(MechanicalStatus::plumbing)
      .drywallStatus(DrywallStatus::hung)
      .hvacStatus(true)
      .jobReadyStatus(false);
  b.cabinetStatus(ProductStatus::ready).tileStatus(ProductStatus::ready).countertopStatus(ProductStatus::ready);
  b.backsplashStatus(ProductStatus::ready).lvtLvpStatus(ProductStatus::ready).sheetVinylStatus(ProductStatus::ready);
  b.woodStatus(ProductStatus::ready).carpetStatus(ProductStatus::punch);
  b.orderEntryCompletedAt(t).lastVisitAt(t).jobSiteCompletedAt(t);
  // Only four flags are raised although all the values are set: setting a value does not have to
  // go with its flag, and the round trip must keep the two apart.
  b.hasCommunityId(true).hasLot(true).hasCarpetStatus(true).hasJobSiteCompletedAt(true);
  const JobSiteUpdate update = b.build();
  expectRoundTrip(update);
  // One identifier plus 32 pairs of value and flag: 1 + 2 x 32 = 65.
  EXPECT_EQ(objectOf(update).size(), 65u);
  // A lot number is text. Were it handled as a number, "0042" would come back as 42.
  EXPECT_EQ(serializers().fromText<JobSiteUpdate>(serializers().toText(update)).lot(), QStringLiteral("0042"));
}

// A failed comparison shows each record as its text form, alone, in a list
// or as an optional, never as the bytes of its handle.
TEST(JobSiteUpdate, AFailedComparisonPrintsTheRecordsTextForm) {
  const JobSiteUpdate update = JobSiteUpdateBuilder().jobSiteIdExternal("L1").lot("0042").hasLot(true).build();
  const std::string text = update.toString().toStdString();
  EXPECT_THAT(text, ::testing::HasSubstr("0042"));
  EXPECT_EQ(::testing::PrintToString(update), text);
  EXPECT_THAT(::testing::PrintToString(std::vector<JobSiteUpdate>{update}), ::testing::HasSubstr(text));
  EXPECT_THAT(::testing::PrintToString(std::optional<JobSiteUpdate>(update)), ::testing::HasSubstr(text));
  // requiredLot() is called twice, so this also relies on two separately built equal lots giving
  // the same text.
  EXPECT_EQ(::testing::PrintToString(requiredLot().build()), requiredLot().build().toString().toStdString());
}

TEST(JobSiteUpdate, NullFlagsFailTheListFormAndFallBackInTheObjectForm) {
  // A flag is a non-nullable bool with a default. In the list form an explicit null fails the type
  // check, and only leaving the key out gives the default.
  EXPECT_THAT(readError<JobSiteUpdate>(serializers(), R"(["job_site_id_external","L1","has_lot",null])"),
              ::testing::HasSubstr("type 'Null' is not a subtype of type 'bool'"));
  // The value beside a flag is nullable, so null is accepted here. Together with has_lot true it
  // carries the request to clear the lot.
  const auto nullValue =
      serializers().fromText<JobSiteUpdate>(R"(["job_site_id_external","L1","lot",null,"has_lot",true])");
  EXPECT_FALSE(nullValue.lot());
  EXPECT_EQ(nullValue.hasLot(), true);
  // The object form takes a null flag as absent and falls back to false. That leniency covers null
  // only, as the "yes" check after it still fails on type.
  EXPECT_EQ(standardSerializers().fromText<JobSiteUpdate>(R"({"job_site_id_external":"L1","has_lot":null})").hasLot(),
            false);
  EXPECT_THAT(readError<JobSiteUpdate>(standardSerializers(), R"({"job_site_id_external":"L1","has_lot":"yes"})"),
              ::testing::HasSubstr("type 'String' is not a subtype of type 'bool'"));
  // An absent flag is not written, so it reads back false: not the same request.
  const JobSiteUpdate absentFlag = JobSiteUpdateBuilder().jobSiteIdExternal("L1").hasLot(std::nullopt).build();
  EXPECT_EQ(serializers().toText(absentFlag).find("has_lot\""), std::string::npos);
  EXPECT_NE(serializers().fromText<JobSiteUpdate>(serializers().toText(absentFlag)), absentFlag);
}

TEST(JobSiteCreate, RequiredMembersStandAmongTheAddress) {
  JobSiteCreateBuilder b;
  // Only the four required members are set. The written order follows the declaration, so
  // account_id and community_id come last here but land between job_address and job_city once the
  // optional members are filled in.
  b.jobSiteIdExternal("X").identifierMethod(IdentifierMethod::lotBlock).accountId(8).communityId(7);
  EXPECT_EQ(standardSerializers().toText(b.build()),
            R"({"job_site_id_external":"X","identifier_method":2,"account_id":8,"community_id":7})");
  b.identifier("I").lot("0042").block("B").jobAddress("A").jobCity("C").jobState("S").jobZip("Z").buyerName("N");
  const JobSiteCreate full = b.build();
  expectRoundTrip(full);
  EXPECT_EQ(keysOf(objectOf(full)),
            (std::vector<std::string>{"job_site_id_external", "identifier_method", "identifier", "lot", "block",
                                      "job_address", "account_id", "community_id", "job_city", "job_state", "job_zip",
                                      "buyer_name"}));
  EXPECT_EQ(serializers().fromText<JobSiteCreate>(serializers().toText(full)).lot(), QStringLiteral("0042"));
}

TEST(JobSiteCreate, ChecksRequiredMembersInOrder) {
  // communityId is missing as well, but identifierMethod is declared earlier and is therefore the
  // one named.
  EXPECT_EQ(buildError(JobSiteCreateBuilder().jobSiteIdExternal("X").accountId(1)),
            missing("JobSiteCreate", "identifierMethod"));
  // A null for a required member fails in both forms, with different messages: the object form
  // reports the missing field, while the list form in the next check reports the type mismatch.
  EXPECT_THAT(readError<JobSiteCreate>(
                  standardSerializers(),
                  R"({"job_site_id_external":"X","identifier_method":0,"account_id":null,"community_id":1})"),
              ::testing::HasSubstr(missing("JobSiteCreate", "accountId")));
  EXPECT_THAT(
      readError<JobSiteCreate>(
          serializers(), R"(["job_site_id_external","X","identifier_method",0,"account_id",null,"community_id",1])"),
      ::testing::HasSubstr("type 'Null' is not a subtype of type 'int'"));
  // An unknown key in the list form must be skipped together with its value. Skipping the key
  // alone would shift the pairs, and "J" would be read as the next key. The extra pair is not
  // kept, so it is gone when the request is written again.
  const auto withExtra = serializers().fromText<JobSiteCreate>(
      R"(["job_site_id_external","X","job_number","J","identifier_method",0,"account_id",1,"community_id",2])");
  EXPECT_EQ(serializers().toText(withExtra),
            R"(["job_site_id_external","X","identifier_method",0,"account_id",1,"community_id",2])");
}

TEST(DeletedRow, WorkedExampleAndChecks) {
  const DeletedRow row = DeletedRowBuilder().entityType(EntityType::jobSite).entityId(1234).build();
  EXPECT_EQ(standardSerializers().toText(row), R"({"entity_type":7,"entity_id":1234})");
  EXPECT_EQ(serializers().toText(row), R"(["entity_type",7,"entity_id",1234])");
  // A null external id reads the same as none at all, and neither is written back.
  EXPECT_EQ(
      standardSerializers().fromText<DeletedRow>(R"({"entity_type":7,"entity_id":1234,"entity_id_external":null})"),
      row);
  expectRoundTrip(row.rebuild([](DeletedRowBuilder& b) { b.entityIdExternal("n1"); }));
  // The external id does not stand in for the numeric one: entity_id is required even when the
  // other is given.
  EXPECT_THAT(readError<DeletedRow>(standardSerializers(), R"({"entity_type":7,"entity_id_external":"x"})"),
              ::testing::HasSubstr(missing("DeletedRow", "entityId")));
  EXPECT_THROW(standardSerializers().fromText<DeletedRow>(R"({"entity_type":20,"entity_id":1})"),
               wire::DeserializationError);
  // Code -1 maps to the undefined enumerator and reads normally, whereas 20 has no enumerator and
  // throws.
  EXPECT_EQ(standardSerializers().fromText<DeletedRow>(R"({"entity_type":-1,"entity_id":1})").entityType(),
            EntityType::undefined);
  // Pins the number of entity types and which one is last, so adding a type means updating both
  // checks.
  EXPECT_EQ(wire::enumValues<EntityType>().size(), 21u);
  EXPECT_EQ(wire::enumValues<EntityType>().back(), EntityType::jobSiteNoteAttachment);
  // An enum can be read as a document of its own, here the bare number 2 with no key or list
  // around it.
  EXPECT_EQ(serializers().fromText<SyncStatus>("2"), SyncStatus::failed);
}

}  // namespace
}  // namespace veltrix
