// The lot and sync models: one strong round trip each, and what each departs
// from the engine's common rules.

#include "model/job_site.h"
#include "model/job_site_result.h"
#include "model/serializers.h"
#include "model/success_response.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace veltrix {
namespace {

using Json = nlohmann::ordered_json;

Timestamp at(const char* text) { return Timestamp::parse(text); }

std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

// The list form of a JSON value in the object form: every object becomes
// its key and value pairs in order.
Json flatten(const Json& j) {
  if (j.is_object()) {
    Json flat = Json::array();
    for (auto it = j.begin(); it != j.end(); ++it) {
      flat.push_back(it.key());
      flat.push_back(flatten(it.value()));
    }
    return flat;
  }
  if (j.is_array()) {
    Json flat = Json::array();
    for (const Json& item : j) flat.push_back(flatten(item));
    return flat;
  }
  return j;
}

// Both forms, back and forth: the value survives and the forms agree.
template <class T>
void expectRoundTrip(const T& value) {
  const std::string list = serializers().toText(value);
  const std::string object = standardSerializers().toText(value);
  EXPECT_EQ(serializers().fromText<T>(list), value);
  EXPECT_EQ(standardSerializers().fromText<T>(object), value);
  EXPECT_EQ(serializers().fromText<T>(list).hashCode(), value.hashCode());
  EXPECT_EQ(flatten(Json::parse(object)), Json::parse(list));
}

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

JobSite fullLot() {
  JobSiteBuilder b = requiredLot();
  b.communityAliasId(99).jobNumber("J-1").lot("0012").block("3").jobAddress("12 Elm St").jobCity("Austin");
  b.jobState("TX").jobZip("78701").buyerName("Ana Núñez");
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
  ASSERT_EQ(keys.size(), 52u);
  EXPECT_EQ(keys.front(), "job_site_id");
  EXPECT_EQ(keys[26], "hvac_status");
  EXPECT_EQ(keys[27], "hvac_updated_at");
  EXPECT_EQ(keys.back(), "max_status_updated_at");
  EXPECT_EQ(object["framing_status"], 4);
  EXPECT_EQ(object["wood_status"], -1);
  EXPECT_EQ(object["created_at"], "2024-01-02T03:04:05.000006Z");
  EXPECT_EQ(object["lot"], "0012");
}

TEST(JobSite, OnlyRequiredMembersWriteTwentySixKeys) {
  const JobSite lot = requiredLot().build();
  const Json object = standardSerializers().toJson(lot);
  EXPECT_EQ(object.size(), 26u);
  EXPECT_EQ(keysOf(object).back(), "max_status_updated_at");
  EXPECT_TRUE(object["max_status_updated_at"].is_null());
  EXPECT_EQ(serializers().toJson(lot).size(), 52u);
  expectRoundTrip(lot);
  Json withoutKey = object;
  withoutKey.erase("max_status_updated_at");
  EXPECT_EQ(standardSerializers().fromJson<JobSite>(withoutKey), lot);
}

TEST(JobSite, AnyMemberMakesADifference) {
  const JobSite lot = fullLot();
  const JobSite other = lot.rebuild([](JobSiteBuilder& b) { b.hvacUpdatedAt(at("2024-04-30T12:00:01Z")); });
  EXPECT_NE(lot, other);
  EXPECT_NE(lot.toString(), other.toString());
  EXPECT_THAT(lot.toString().toStdString(), ::testing::HasSubstr("  hvacUpdatedAt=2024-04-30 12:00:00.000Z,\n"));
  EXPECT_THAT(requiredLot().build().toString().toStdString(), ::testing::Not(::testing::HasSubstr("jobNumber")));
}

TEST(JobSite, UnknownStatusCodesAndMissingMembersFailTheLot) {
  Json object = standardSerializers().toJson(fullLot());
  object["framing_status"] = 9;
  EXPECT_THROW(standardSerializers().fromJson<JobSite>(object), wire::DeserializationError);
  object = standardSerializers().toJson(fullLot());
  object.erase("job_site_id");
  object.erase("updated_by");
  try {
    standardSerializers().fromJson<JobSite>(object);
    FAIL();
  } catch (const wire::DeserializationError& e) {
    EXPECT_STREQ(e.what(),
                 R"(Deserializing to 'JobSite' failed due to: Tried to construct class "JobSite" with null for non-nullable field "jobSiteId".)");
  }
}

TEST(JobSiteResult, EnvelopeDefaultsAndNesting) {
  const auto bare = standardSerializers().fromText<JobSiteResult>(R"({"success":true})");
  EXPECT_FALSE(bare.jobSite());
  EXPECT_EQ(bare.message(), QString());
  EXPECT_EQ(standardSerializers().toText(bare), R"({"success":true,"message":""})");

  JobSiteResultBuilder b;
  b.jobSite(fullLot()).success(false).message("refused");
  const JobSiteResult refused = b.build();
  expectRoundTrip(refused);
  EXPECT_EQ(standardSerializers().fromText<JobSiteResult>(standardSerializers().toText(refused)).jobSite(), fullLot());

  EXPECT_THROW(standardSerializers().fromText<JobSiteResult>(R"({"message":"x"})"), wire::DeserializationError);
}

TEST(JobSiteResult, IncompleteLotsFailByReadOrByBuild) {
  Json lot = standardSerializers().toJson(fullLot());
  lot.erase("created_at");
  const Json answer = {{"job_site", lot}, {"success", true}};
  try {
    standardSerializers().fromJson<JobSiteResult>(answer);
    FAIL();
  } catch (const wire::DeserializationError& e) {
    EXPECT_STREQ(e.what(),
                 "Deserializing to 'JobSiteResult' failed due to: Deserializing to 'JobSite' failed due to: "
                 R"(Tried to construct class "JobSite" with null for non-nullable field "createdAt".)");
  }
  JobSiteResultBuilder b;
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
  EXPECT_EQ(standardSerializers().fromText<SuccessResponse>(R"({"success":false,"message":null})").message(), QString());
  EXPECT_THROW(serializers().fromText<SuccessResponse>(R"(["success",false,"message",null])"), wire::DeserializationError);
  try {
    SuccessResponseBuilder().build();
    FAIL();
  } catch (const wire::MissingFieldError& e) {
    EXPECT_STREQ(e.what(), R"(Tried to construct class "SuccessResponse" with null for non-nullable field "success".)");
  }
}

}  // namespace
}  // namespace veltrix
