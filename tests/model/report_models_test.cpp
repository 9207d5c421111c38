// Activity reports, lot-stage snapshots, import results and validation errors.

#include "model/activity_summary.h"
#include "model/csv_lot_import_results.h"
#include "model/http_validation_error.h"
#include "model/lot_stage_snapshot_header.h"
#include "model_test_support.h"

#include <gmock/gmock.h>

namespace veltrix {
namespace {

using namespace veltrix::test;
using ::testing::HasSubstr;

// Whole UTC seconds, which are written with .000 and read back as the same values.
const Timestamp kStart = at("2024-04-01T00:00:00Z");
const Timestamp kEnd = at("2024-05-01T00:00:00Z");

// Entries differ by user id alone, so two of them can be told apart and their order checked. The
// market names are one text with commas, not a list.
FieldActivityEntry fieldEntry(std::int64_t user) {
  FieldActivityEntryBuilder b;
  b.userId(user).fullName("Ana").marketNames("Austin, Dallas").communityCount(3).activeLotCount(40);
  b.statusUpdatesCount(12).lotsUpdatedCount(9).lotsCreatedCount(2);
  return b.build();
}

ActivitySummary summary() {
  ActivitySummaryBuilder b;
  // Each call of field() returns the same nested builder, so the entries and the dates can be set
  // in separate statements. The split is needed because entries() leads into the list builder.
  b.field().entries().add(fieldEntry(1)).add(fieldEntry(2));
  b.field().startDate(kStart).endDate(kEnd);
  b.market().entries().add(
      MarketActivityEntryBuilder().marketId(5).marketName("Austin").lotsUpdatedCount(7).lotsCreatedCount(1).build());
  b.market().startDate(kStart).endDate(kEnd);
  return b.build();
}

// After the round trip the keys are compared as ordered lists, which fixes both the wire names and
// the order in which they are written.
TEST(ActivitySummary, RoundTripsAsNestedRecords) {
  const ActivitySummary s = summary();
  expectRoundTrip(s);
  const Json object = objectOf(s);
  EXPECT_EQ(keysOf(object["market"]["entries"][0]),
            (std::vector<std::string>{"market_id", "market_name", "lots_updated_count", "lots_created_count"}));
  EXPECT_EQ(keysOf(object["field"]), (std::vector<std::string>{"entries", "start_date", "end_date"}));
}

TEST(ActivitySummary, BothSummariesAreRequired) {
  const Json field = objectOf(summary())["field"];
  // The text has no market key at all. Its nested builder is built all the same and fails on its
  // first missing member, startDate, so the error speaks of a nested builder and not just of a
  // missing market.
  const std::string withoutMarket = Json{{"field", field}}.dump();
  const std::string error = readError<ActivitySummary>(standardSerializers(), withoutMarket);
  EXPECT_THAT(error,
              HasSubstr(R"(Tried to build class "ActivitySummary" but nested builder for field "market" threw: )" +
                        missing("MarketActivitySummary", "startDate")));
  // Here the field summary is present but incomplete, so it already fails while it is being read.
  // The error then has one "Deserializing to" part per level and no nested builder text. The
  // market is whole, to leave the end date as the single cause.
  Json noEnd = field;
  noEnd.erase("end_date");
  EXPECT_EQ(
      readError<ActivitySummary>(standardSerializers(),
                                 Json{{"field", noEnd}, {"market", objectOf(summary())["market"]}}.dump()),
      "Deserializing to 'ActivitySummary' failed due to: Deserializing to 'FieldActivitySummary' failed due to: " +
          missing("FieldActivitySummary", "endDate"));
}

TEST(ActivitySummary, EntriesDefaultEmptyAndKeepTheirOrder) {
  const auto datesOnly = standardSerializers().fromText<FieldActivitySummary>(
      R"({"start_date":"2024-04-01T00:00:00Z","end_date":"2024-05-01T00:00:00Z"})");
  EXPECT_TRUE(datesOnly.entries().empty());
  EXPECT_EQ(standardSerializers().toText(datesOnly),
            R"({"entries":[],"start_date":"2024-04-01T00:00:00.000Z","end_date":"2024-05-01T00:00:00.000Z"})");
  // The summary below lacks its end date too, but the error names the entry's marketNames: the
  // entries are read before the summary itself is built.
  Json entry = objectOf(fieldEntry(1));
  entry.erase("market_names");
  EXPECT_THAT(readError<FieldActivitySummary>(
                  standardSerializers(), Json{{"entries", {entry}}, {"start_date", "2024-04-01T00:00:00Z"}}.dump()),
              HasSubstr(missing("FieldActivityEntry", "marketNames")));
  const FieldActivitySummary s = summary().field();
  // A rebuild that changes nothing gives an equal value. The next line replaces the items with the
  // same two in reverse, which must count as different.
  EXPECT_EQ(s, s.rebuild([](FieldActivitySummaryBuilder&) {}));
  EXPECT_NE(s, s.rebuild([](FieldActivitySummaryBuilder& b) { b.entries().items() = {fieldEntry(2), fieldEntry(1)}; }));
}

TEST(LotStageSnapshotHeader, ListsReadFromBareArrays) {
  // The API may send a list without a record around it, so the list type is read directly, and an
  // empty array is a valid answer.
  EXPECT_TRUE(standardSerializers().fromText<wire::List<LotStageSnapshotHeader>>("[]").empty());
  const auto headers = standardSerializers().fromText<wire::List<LotStageSnapshotHeader>>(
      R"([{"lss_header_id":1,"tag":"Q1","created_at":"2024-04-01T00:00:00Z","created_by":2}])");
  // Fatal on purpose, since the next lines read the first element.
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0].tag(), QStringLiteral("Q1"));
  expectRoundTrip(headers[0]);
  // The chain runs from the list type to the element type to the missing member. One bad element
  // fails the whole list.
  EXPECT_EQ(readError<wire::List<LotStageSnapshotHeader>>(
                standardSerializers(), R"([{"lss_header_id":1,"tag":"Q1","created_at":"2024-04-01T00:00:00Z"}])"),
            "Deserializing to 'List<LotStageSnapshotHeader>' failed due to: Deserializing to 'LotStageSnapshotHeader' "
            "failed due to: " +
                missing("LotStageSnapshotHeader", "createdBy"));
}

TEST(CsvLotImportResults, DefaultsAndMemberOrder) {
  // With just success set, the two lists are written as [] and the message as "". The order is the
  // model's own, with validation_errors before success.
  EXPECT_EQ(standardSerializers().toText(CsvLotImportResultsBuilder().success(true).build()),
            R"({"validation_errors":[],"success":true,"message":"","job_sites":[]})");
  // The members come in another order than they are written in, and the message and job sites are
  // missing. They take the same defaults as in the builder.
  const auto refused = standardSerializers().fromText<CsvLotImportResults>(
      R"({"success":false,"validation_errors":[{"row_number":3,"message":"m"}]})");
  // The list is optional in the type, hence the arrow and the star to reach it. Its size is
  // checked first because the next lines read element 0.
  ASSERT_EQ(refused.validationErrors()->size(), 1u);
  EXPECT_EQ((*refused.validationErrors())[0].rowNumber(), 3);
  EXPECT_EQ((*refused.validationErrors())[0].message(), QStringLiteral("m"));
  EXPECT_EQ(refused.message(), QString());
  EXPECT_TRUE(refused.jobSites()->empty());
  expectRoundTrip(refused);
  // The faulty row is two levels deep, so just the end of the error text is compared.
  EXPECT_THAT(readError<CsvLotImportResults>(standardSerializers(),
                                             R"({"success":false,"validation_errors":[{"row_number":3}]})"),
              HasSubstr(missing("LotImportValidationError", "message")));
}

// A missing detail and an empty one stay distinct: {} is written back as {} and [] as []. The loc
// of a ValidationError has no such absent state here and is written as [] when it was missing.
TEST(HttpValidationError, DetailIsOptional) {
  const auto empty = standardSerializers().fromText<HTTPValidationError>("{}");
  EXPECT_FALSE(empty.detail());
  EXPECT_EQ(standardSerializers().toText(empty), "{}");
  const auto none = standardSerializers().fromText<HTTPValidationError>(R"({"detail":[]})");
  EXPECT_EQ(standardSerializers().toText(none), R"({"detail":[]})");
  const auto error = standardSerializers().fromText<ValidationError>(R"({"msg":"m","type":"t"})");
  EXPECT_EQ(standardSerializers().toText(error), R"({"loc":[],"msg":"m","type":"t"})");
  // The type has no default, unlike loc, so leaving it out fails the read.
  EXPECT_THAT(readError<ValidationError>(standardSerializers(), R"({"msg":"m"})"),
              HasSubstr(missing("ValidationError", "type")));
}

TEST(LocationInner, TravelsAsTheBareValue) {
  for (const SerializerRegistry* r : {&serializers(), &standardSerializers()}) {
    // The surrounding record has a different form in each registry, but the loc values inside are
    // the same bare text and number in both.
    const std::string text =
        r == &serializers() ? R"(["loc",["a",2],"msg","m","type","t"])" : R"({"loc":["a",2],"msg":"m","type":"t"})";
    const auto error = r->fromText<ValidationError>(text);
    ASSERT_EQ(error.loc().size(), 2u);
    // Slot 0 holds a text and slot 1 a whole number. The slot that doesn't match is empty, so a
    // caller can test which kind it got.
    EXPECT_EQ(error.loc()[0].anyOf().get<0>(), QStringLiteral("a"));
    EXPECT_FALSE(error.loc()[0].anyOf().get<1>());
    EXPECT_EQ(error.loc()[1].anyOf().get<1>(), 2);
    // Writing gives back the input exactly, with no extra object or type name around the values.
    EXPECT_EQ(r->toText(error), text);
  }
  const auto detail =
      standardSerializers().fromText<HTTPValidationError>(R"({"detail":[{"loc":["body",0],"msg":"m","type":"t"}]})");
  expectRoundTrip(detail);
  // None of these is a text or a whole number, so both alternatives refuse it. The message goes on
  // after the colon, which is why just its beginning is compared.
  for (const char* bad : {"true", "1.5", "{}"}) {
    EXPECT_THAT(
        readError<ValidationError>(standardSerializers(), std::string(R"({"msg":"m","type":"t","loc":[)") + bad + "]}"),
        HasSubstr(
            "Deserializing to 'LocationInner' failed due to: failed to deserialize to any of the provided types: "));
  }
  // The text "2" and the number 2 look the same once printed but fill different slots, 0 and 1.
  // Equality has to take the slot into account, and the text form shows its index for the same
  // reason.
  const auto text2 = standardSerializers().fromText<LocationInner>(R"("2")");
  const auto number2 = standardSerializers().fromText<LocationInner>("2");
  EXPECT_NE(text2, number2);
  EXPECT_EQ(text2.toString(), QStringLiteral("LocationInner {\n  anyOf={0: 2},\n}"));
  EXPECT_EQ(number2.toString(), QStringLiteral("LocationInner {\n  anyOf={1: 2},\n}"));
}

}  // namespace
}  // namespace veltrix
