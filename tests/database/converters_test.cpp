// Column converters at their edges.

#include "database/enum_converters.h"
#include "database/org_converters.h"

#include <gtest/gtest.h>

namespace veltrix::db {
namespace {

// Checks how column values are turned into their stored form and back: times as ISO text or Unix
// seconds, enumerations as codes or positions, and lists as JSON. Most tests compare exact stored
// values as well as reading them back, because rows already written depend on that form. Input
// that cannot be read raises MappingError, while unknown service codes become undefined. This
// helper builds the UTC times the ISO test compares with.
Timestamp utc(int y, int mo, int d, int h, int mi, int s, int ms = 0, int us = 0) {
  return Timestamp::utc({y, mo, d, h, mi, s, ms, us});
}

TEST(ConvertersTest, IsoTextKeepsTheZoneFlag) {
  EXPECT_EQ(Iso8601Converter::toSql(utc(2024, 3, 5, 14, 7, 9, 120)), QStringLiteral("2024-03-05T14:07:09.120Z"));
  // Microseconds are written only when there are some: 120 ms alone gives .120, with 5 µs more it
  // gives .120005.
  EXPECT_EQ(Iso8601Converter::toSql(utc(2024, 3, 5, 14, 7, 9, 120, 5)), QStringLiteral("2024-03-05T14:07:09.120005Z"));
  EXPECT_EQ(Iso8601Converter::fromSql(QStringLiteral("2024-03-05T14:07:09.120Z")), utc(2024, 3, 5, 14, 7, 9, 120));
  // A time with an offset is turned into UTC on reading, so 14:07 at +02:00 becomes 12:07.
  EXPECT_EQ(Iso8601Converter::fromSql(QStringLiteral("2024-03-05T14:07:09+02:00")), utc(2024, 3, 5, 12, 7, 9));

  const Timestamp local = Timestamp::local({2024, 3, 5, 14, 7, 9, 0, 0});
  EXPECT_FALSE(local.isUtc());
  // Local times are written without the Z, and text without a zone is read as local. Adding or
  // losing the Z would change the moment that is meant.
  EXPECT_EQ(Iso8601Converter::toSql(local), QStringLiteral("2024-03-05T14:07:09.000"));
  EXPECT_EQ(Iso8601Converter::fromSql(QStringLiteral("2024-03-05 14:07:09")), local);
  EXPECT_EQ(Iso8601Converter::fromSql(Iso8601Converter::toSql(local)), local);

  // Years that do not fit in four digits get a sign and six digits.
  EXPECT_EQ(Iso8601Converter::toSql(utc(10000, 1, 1, 0, 0, 0)), QStringLiteral("+010000-01-01T00:00:00.000Z"));
  EXPECT_EQ(Iso8601Converter::toSql(utc(-5, 1, 1, 0, 0, 0)), QStringLiteral("-000005-01-01T00:00:00.000Z"));
  EXPECT_THROW(Iso8601Converter::fromSql(QString()), MappingError);
  EXPECT_THROW(Iso8601Converter::fromSql(QStringLiteral("yesterday")), MappingError);
}

TEST(ConvertersTest, UnixSecondsDropTheFractionAndReadBackLocal) {
  EXPECT_EQ(UnixEpochSecsConverter::toSql(Timestamp::fromMillisecondsSinceEpoch(1999, true)), 1);
  // The fraction is cut towards zero: -1500 ms gives -1, where rounding down would give -2.
  EXPECT_EQ(UnixEpochSecsConverter::toSql(Timestamp::fromMillisecondsSinceEpoch(-1500, true)), -1);
  const Timestamp one = UnixEpochSecsConverter::fromSql(1);
  EXPECT_FALSE(one.isUtc());
  // The value read is local, so it is turned into UTC before the comparison.
  EXPECT_EQ(one.toUtc(), Timestamp::fromUnixSeconds(1, true));
  // This is the last second accepted; one more is refused instead of giving a wrong time.
  EXPECT_NO_THROW(UnixEpochSecsConverter::fromSql(8'640'000'000'000));
  EXPECT_THROW(UnixEpochSecsConverter::fromSql(8'640'000'000'001), MappingError);
}

// Checks that the given members survive a round trip and that codes outside the enumeration read
// as undefined. E needs a member of that name, and 99 and -7 must not be codes of its own.
template <typename E>
void expectRoundTrips(std::initializer_list<E> members) {
  for (E m : members) EXPECT_EQ(EnumCodeConverter<E>::fromSql(EnumCodeConverter<E>::toSql(m)), m);
  EXPECT_EQ(EnumCodeConverter<E>::fromSql(99), E::undefined);
  EXPECT_EQ(EnumCodeConverter<E>::fromSql(-1), E::undefined);
  EXPECT_EQ(EnumCodeConverter<E>::fromSql(-7), E::undefined);
}

TEST(ConvertersTest, ServiceEnumerationsStoreTheirCodesAndReadUnknownCodesAsUndefined) {
  expectRoundTrips({FramingStatus::undefined, FramingStatus::none, FramingStatus::roof});
  expectRoundTrips({StageType::foundation, StageType::lvtLvp});
  expectRoundTrips({EntityType::market, EntityType::jobSiteNoteAttachment});
  expectRoundTrips({AssignmentRole::none, AssignmentRole::sales});
  expectRoundTrips({UserType::system, UserType::subcontractor});
  // A round trip alone would still pass if the codes shifted, so some are fixed here as numbers.
  // The codes right after 14 and 19 show where the known ones end.
  EXPECT_EQ(FramingStatusConverter::toSql(FramingStatus::roof), 4);
  EXPECT_EQ(StageTypeConverter::toSql(StageType::lvtLvp), 14);
  EXPECT_EQ(EntityTypeConverter::toSql(EntityType::jobSiteNoteAttachment), 19);
  EXPECT_EQ(StageTypeConverter::fromSql(15), StageType::undefined);
  EXPECT_EQ(EntityTypeConverter::fromSql(20), EntityType::undefined);
  EXPECT_EQ(FoundationStatusConverter::fromSql(7), FoundationStatus::undefined);
}

// These columns hold the member's position, so putting a new member in the middle would change the
// meaning of stored rows. A position past the end is an error here, not undefined: 6 is the last
// for AttachmentStatus and 7 throws.
TEST(ConvertersTest, LocalEnumerationsStoreTheirPositionAndRefuseOthers) {
  EXPECT_EQ(IndexConverter<AttachmentStatus>::fromSql(6), AttachmentStatus::deleted);
  EXPECT_EQ(IndexConverter<OutgoingItemStatus>::fromSql(3), OutgoingItemStatus::canceled);
  EXPECT_THROW(IndexConverter<AttachmentStatus>::fromSql(7), MappingError);
  EXPECT_THROW(IndexConverter<OutgoingItemStatus>::fromSql(4), MappingError);
  EXPECT_THROW(IndexConverter<NoteSendStatus>::fromSql(-1), MappingError);
  EXPECT_EQ(toString(OutgoingType::jobSiteNoteAttachmentUpload),
            QStringLiteral("OutgoingType.jobSiteNoteAttachmentUpload"));
}

TEST(ConvertersTest, JsonListColumns) {
  using P = ProductType;
  EXPECT_EQ(ProductTypeListConverter::toSql({}), QStringLiteral("[]"));
  EXPECT_EQ(ProductTypeListConverter::toSql({P::cabinet, P::lvtLvp}), QStringLiteral("[1,4]"));
  EXPECT_EQ(ProductTypeListConverter::toSql({P::undefined}), QStringLiteral("[-1]"));
  // A JSON null reads as an empty list, although an empty list is written as "[]".
  EXPECT_EQ(ProductTypeListConverter::fromSql(QStringLiteral("null")), std::vector<P>{});
  EXPECT_EQ(ProductTypeListConverter::fromSql(QStringLiteral("[]")), std::vector<P>{});
  // An unknown code keeps its place as undefined, so the list does not get shorter. An element of
  // the wrong type, such as the text "1" below, makes the whole column fail.
  EXPECT_EQ(ProductTypeListConverter::fromSql(QStringLiteral("[1,99]")), (std::vector<P>{P::cabinet, P::undefined}));
  EXPECT_EQ(ProductTypeListConverter::fromSql(QStringLiteral("[9]")), std::vector<P>{P::undefined});
  // text() gives the member names for display, unlike toSql(), which writes the codes.
  EXPECT_EQ(ProductTypeListConverter::text({P::cabinet, P::tile}), QStringLiteral("[cabinet, tile]"));
  EXPECT_THROW(ProductTypeListConverter::fromSql(QStringLiteral("[\"1\"]")), MappingError);
  EXPECT_THROW(ProductTypeListConverter::fromSql(QStringLiteral("{}")), MappingError);

  EXPECT_EQ(JsonStringListConverter::toSql({QStringLiteral("a@x")}), QStringLiteral("[\"a@x\"]"));
  EXPECT_EQ(JsonStringListConverter::toSql({}), QStringLiteral("[]"));
  EXPECT_EQ(JsonStringListConverter::fromSql(QStringLiteral("null")), QStringList{});
  // Escaped quotes are resolved and letters outside ASCII are kept.
  EXPECT_EQ(JsonStringListConverter::fromSql(QStringLiteral("[\"\\\"q\\\"\",\"\u00e9\"]")),
            (QStringList{QStringLiteral("\"q\""), QStringLiteral("\u00e9")}));
  EXPECT_THROW(JsonStringListConverter::fromSql(QStringLiteral("[1]")), MappingError);
  EXPECT_THROW(JsonStringListConverter::fromSql(QStringLiteral("not json")), MappingError);

  // Unlike the list columns, this one has no empty value to stand for null, so null is refused.
  EXPECT_THROW(LotGridConfigConverter::fromSql(QStringLiteral("null")), MappingError);
}

TEST(ConvertersTest, Labels) {
  // Members with the same name have different labels in the two enumerations, "LVT/Laminate"
  // against "LVT/LVP" and "Countertops" against "Countertop", so they cannot share one label
  // table.
  EXPECT_EQ(NoteCategoryConverter::toLabel(NoteCategory::lvtLvp), QStringLiteral("LVT/Laminate"));
  EXPECT_EQ(NoteCategoryConverter::toLabel(NoteCategory::sheetVinyl), QStringLiteral("Sheet Vinyl"));
  EXPECT_EQ(NoteCategoryConverter::toLabel(NoteCategory::countertop), QStringLiteral("Countertops"));
  EXPECT_EQ(ProductTypeConverter::toLabel(ProductType::countertop), QStringLiteral("Countertop"));
  EXPECT_EQ(ProductTypeConverter::toLabel(ProductType::lvtLvp), QStringLiteral("LVT/LVP"));
}

}  // namespace
}  // namespace veltrix::db
