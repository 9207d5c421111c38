// The two registries: look-up by wire name and by type, the forms they
// speak, and their refusals.

#include "model/framing_status.h"
#include "model/job_site_result.h"
#include "model/note_category.h"
#include "model/product_status.h"
#include "model/product_type.h"
#include "model/serializers.h"
#include "model/stage_type.h"
#include "model/success_response.h"
#include "model/wire_impl.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace veltrix {

// clang-format off
#define UNLISTED(F) F(id, "id", std::int64_t, Required, wire::none)
// The one field list is expanded twice, first for the declaration and then for the implementation.
// The record works like any other but is in neither registry, which the refusal tests below depend
// on.
VELTRIX_WIRE_RECORD(Unlisted, UNLISTED)
VELTRIX_WIRE_RECORD_IMPL(Unlisted, UNLISTED)
// clang-format on

namespace {

// The message is left unset, so the texts below show its default, the empty text.
SuccessResponse ok() { return SuccessResponseBuilder().success(true).build(); }

TEST(Registry, FindsSerializersByWireNameAndType) {
  for (const SerializerRegistry* r : {&serializers(), &standardSerializers()}) {
    const wire::Serializer* byName = r->find("JobSiteResult");
    // A fatal check, because the next lines use the pointer.
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->wireName(), "JobSiteResult");
    EXPECT_EQ(byName->type(), std::type_index(typeid(JobSiteResult)));
    // Both ways of looking up must lead to the same serializer object, not just to an equal one.
    EXPECT_EQ(r->find<JobSiteResult>(), byName);
    EXPECT_EQ(r->find<ProductType>(), r->find("ProductType"));
    // An unknown name or type gives a null pointer here. The reading and writing calls throw
    // instead, as the last test shows.
    EXPECT_EQ(r->find("NoSuchModel"), nullptr);
    EXPECT_EQ(r->find<Unlisted>(), nullptr);
  }
}

TEST(Registry, ListFormForStorageObjectFormForTheApi) {
  EXPECT_EQ(serializers().toText(ok()), R"(["success",true,"message",""])");
  EXPECT_EQ(standardSerializers().toText(ok()), R"({"success":true,"message":""})");
  EXPECT_EQ(serializers().fromText<SuccessResponse>(R"(["success",true,"message",""])"), ok());
  // The text has no message, and the result still equals ok(): a missing member takes its default.
  EXPECT_EQ(standardSerializers().fromText<SuccessResponse>(R"({"success":true})"), ok());
  EXPECT_EQ(standardSerializers().toJson(ok()), nlohmann::ordered_json::parse(R"({"success":true,"message":""})"));
  // Null counts like a missing member for the message, and the members may come in another order
  // than the one they are written in.
  EXPECT_EQ(standardSerializers().fromJson<SuccessResponse>(
                nlohmann::ordered_json::parse(R"({"message":null,"success":true})")),
            ok());
  // A list of product types is a plain array of codes.
  const wire::List<ProductType> types{ProductType::cabinet, ProductType::lvtLvp};
  EXPECT_EQ(serializers().toText(types), "[1,4]");
  EXPECT_EQ(serializers().fromText<wire::List<ProductType>>("[1,4]"), types);
  EXPECT_EQ(serializers().toText(std::int64_t{5}), "5");
  // Blanks around null are accepted and give an empty result. The same call with a record gives
  // its value.
  EXPECT_FALSE(serializers().fromTextNullable<SuccessResponse>(" null "));
  EXPECT_EQ(serializers().fromTextNullable<SuccessResponse>(R"(["success",true])"), ok());
}

// A code means nothing without its type: 2 is firstFloor for framing and tile for products, and 4
// is lvtLvp for products but backsplash for notes. The lvtLvp of StageType has yet another code,
// 14.
TEST(Registry, EnumerationCodesBelongToTheirOwnEnumeration) {
  const SerializerRegistry& r = serializers();
  EXPECT_EQ(r.fromText<FramingStatus>("2"), FramingStatus::firstFloor);
  EXPECT_EQ(r.fromText<ProductType>("2"), ProductType::tile);
  EXPECT_EQ(r.fromText<NoteCategory>("2"), NoteCategory::tile);
  EXPECT_EQ(r.fromText<ProductType>("4"), ProductType::lvtLvp);
  EXPECT_EQ(r.fromText<NoteCategory>("4"), NoteCategory::backsplash);
  EXPECT_EQ(r.fromText<StageType>("14"), StageType::lvtLvp);
  EXPECT_EQ(r.fromText<FramingStatus>(R"("roof")"), FramingStatus::roof);
  EXPECT_EQ(r.toText(FramingStatus::roof), "4");
  EXPECT_EQ(r.toText(StageType::undefined), "-1");
  EXPECT_EQ(r.fromText<ProductStatus>("-1"), ProductStatus::undefined);
  // 14 is read above and 15 is refused, which marks the upper end of the stage codes.
  EXPECT_THROW(r.fromText<StageType>("15"), wire::DeserializationError);
  try {
    r.fromText<FramingStatus>("5");
    // Reached just when the read returned normally, so a bad code that is accepted can't pass the
    // test unnoticed.
    FAIL();
  } catch (const wire::DeserializationError& e) {
    // The whole text is compared, which also shows that the refused code 5 isn't in it.
    EXPECT_STREQ(e.what(), "Deserializing to 'FramingStatus' failed due to: Invalid argument(s)");
  }
  EXPECT_EQ(wire::enumValues<ProductStatus>().size(), 7u);
  // The list keeps a fixed order with notApplicable last, so a new status at the end changes both
  // this check and the count.
  EXPECT_EQ(wire::enumValues<ProductStatus>().back(), ProductStatus::notApplicable);
  EXPECT_EQ(toString(ProductStatus::notApplicable), QStringLiteral("notApplicable"));
}

TEST(Registry, DatesAndTimestampsAreTexts) {
  EXPECT_EQ(serializers().toText(Date(2024, 3, 5)), R"("2024-03-05")");
  // The day is taken in UTC: 23:30 on 5 March at five hours behind is 04:30 on 6 March.
  EXPECT_EQ(serializers().fromText<Date>(R"("2024-03-05T23:30:00-05:00")"), Date(2024, 3, 6));
  // Two kinds of refusal: a text that isn't a date gives a FormatError, while a JSON number, even
  // one with the digits of a date, gives a DeserializationError.
  EXPECT_THROW(serializers().fromText<Date>(R"("March")"), wire::FormatError);
  EXPECT_THROW(serializers().fromText<Date>("20240305"), wire::DeserializationError);
  // Three fractional digits are written even when they are zero.
  EXPECT_EQ(serializers().toText(Timestamp::fromUnixSeconds(0)), R"("1970-01-01T00:00:00.000Z")");
  // A time turned into local form is refused, not converted, so the caller has to pass UTC.
  EXPECT_THROW(serializers().toText(Timestamp::fromUnixSeconds(0).toLocal()), wire::InvalidArgumentError);
  EXPECT_EQ(serializers().find("Date")->wireName(), "Date");
}

TEST(Registry, ReadsAndWritesThroughAWireName) {
  const std::string text = serializers().toText("SuccessResponse", std::any(ok()));
  EXPECT_EQ(text, R"(["success",true,"message",""])");
  const std::any back = serializers().fromText("SuccessResponse", text);
  // The pointer form of any_cast gives null for another type where the value form in the next line
  // would throw. Checking it first turns a wrong type into a plain test failure.
  ASSERT_NE(std::any_cast<SuccessResponse>(&back), nullptr);
  EXPECT_EQ(std::any_cast<SuccessResponse>(back), ok());
  EXPECT_EQ(standardSerializers().toJson("SuccessResponse", std::any(ok())).dump(), R"({"success":true,"message":""})");
  const wire::Serializer* s = serializers().find("SuccessResponse");
  ASSERT_NE(s, nullptr);
  // A serializer that was already found can be passed directly in place of its name, for reading
  // and for writing.
  EXPECT_EQ(std::any_cast<SuccessResponse>(serializers().fromText(*s, serializers().toText(*s, std::any(ok())))), ok());
}

TEST(Registry, RefusesWhatItDoesNotKnow) {
  try {
    serializers().toText("NoSuchModel", std::any(ok()));
    FAIL();
  } catch (const wire::StateError& e) {
    EXPECT_STREQ(e.what(), "No serializer for 'NoSuchModel'.");
  }
  EXPECT_THROW(serializers().fromText("NoSuchModel", "[]"), wire::StateError);
  // The name is known here, but the value inside the std::any has another type. That is refused
  // with the same error class as an unknown name.
  EXPECT_THROW(serializers().toText("JobSiteResult", std::any(ok())), wire::StateError);
  // The record itself builds normally; what it lacks is an entry in the registry. The error still
  // gives its wire name, although it was looked up by type.
  const Unlisted unlisted = UnlistedBuilder().id(1).build();
  try {
    serializers().toText(unlisted);
    FAIL();
  } catch (const wire::StateError& e) {
    EXPECT_STREQ(e.what(), "No serializer for 'Unlisted'.");
  }
  // The text has no elements to read, and the call still throws: the element's serializer is
  // looked up even for an empty list.
  EXPECT_THROW(standardSerializers().fromText<wire::List<Unlisted>>("[]"), wire::StateError);
}

}  // namespace
}  // namespace veltrix
