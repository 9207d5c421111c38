// The engine's rules on records declared here for the purpose: one member of
// each presence kind, nested records, lists, enumerations and choices.

#include "core/json_depth.h"
#include "model/framing_status.h"
#include "model/printable_excerpt.h"
#include "model/wire.h"
#include "model/wire_impl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace veltrix {

// clang-format off
#define PROBE_CHILD(F) \
  F(id,   "id",   std::int64_t, Required, wire::none) \
  F(name, "name", QString,      Optional, wire::none)
// The field list is handed to two macros, one declaring the record and one implementing it, and
// both must get the same list. Its columns are member, wire key, type, presence and default.
VELTRIX_WIRE_RECORD(ProbeChild, PROBE_CHILD)
VELTRIX_WIRE_RECORD_IMPL(ProbeChild, PROBE_CHILD)

using ProbePlace = wire::AnyOf<QString, std::int64_t>;
using ProbeCode = wire::OneOf<std::int64_t, FramingStatus>;
// flag and note share a presence kind but differ in their default: flag starts as false and is
// therefore written by a minimal record, while note starts absent and is left out.
#define PROBE(F) \
  F(count,    "count",    std::int64_t,             Required,      wire::none) \
  F(label,    "label",    QString,                  Optional,      wire::none) \
  F(flag,     "flag",     bool,                     NotNullable,   false)      \
  F(note,     "note",     QString,                  NotNullable,   wire::none) \
  F(seenAt,   "seen_at",  Timestamp,                AlwaysWritten, wire::none) \
  F(numbers,  "numbers",  wire::List<std::int64_t>, NeverAbsent,   wire::none) \
  F(child,    "child",    ProbeChild,               Optional,      wire::none) \
  F(status,   "status",   FramingStatus,            Optional,      wire::none) \
  F(secret,   "secret",   wire::SecretText,         Optional,      wire::none) \
  F(children, "children", wire::List<ProbeChild>,   Optional,      wire::none) \
  F(place,    "place",    ProbePlace,               Optional,      wire::none) \
  F(code,     "code",     ProbeCode,                Optional,      wire::none)
// Comes after ProbeChild because the record holds that type as a member and in a list.
VELTRIX_WIRE_RECORD(Probe, PROBE)
VELTRIX_WIRE_RECORD_IMPL(Probe, PROBE)

#define PROBE_PAIR(F) \
  F(first,  "first",  ProbeChild, Required,    wire::none) \
  F(note,   "note",   QString,    Required,    wire::none) \
  F(second, "second", ProbeChild, NeverAbsent, wire::none)
VELTRIX_WIRE_RECORD(ProbePair, PROBE_PAIR)
VELTRIX_WIRE_RECORD_IMPL(ProbePair, PROBE_PAIR)
// clang-format on

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using wire::Form;

// The engine gets a type description beside the address of the value, so both have to come from
// the same T.
template <class T>
std::string write(const T& value, Form form) {
  return wire::writeText(wire::typeOf<T>(), &value, form);
}
// The value starts default-constructed and is filled in place; a failed read leaves by exception
// and returns nothing.
template <class T>
T read(std::string_view text, Form form) {
  T out;
  wire::readText(wire::typeOf<T>(), text, &out, form);
  return out;
}
// The error text of a read that must fail.
template <class T>
std::string readFailure(std::string_view text, Form form) {
  try {
    read<T>(text, form);
  } catch (const std::exception& e) {
    return e.what();
  }
  // Returned instead of failing here, so that the caller's comparison shows a read that wrongly
  // succeeded.
  return "(no error)";
}

// The text ends in Z, so the value does not depend on the zone of the machine.
const Timestamp kSeen = Timestamp::parse("2024-05-01T08:00:00Z");

// Sets every member except code, which stays absent. Many tests below compare against this value,
// so a change here also changes their expected texts.
Probe fullProbe() {
  ProbeBuilder b;
  // An empty label is a present value and has to be written, unlike a label that was not set.
  b.count(1).label("").note("n").seenAt(kSeen).status(FramingStatus::roof).secret("hunter2");
  b.numbers().add(1).add(2);
  // Called without an argument, child() opens a nested builder, and touching it is what makes the
  // optional member present.
  b.child().id(5).name("x");
  b.children().add(ProbeChildBuilder().id(6).build());
  // The index picks the alternative: 0 is the QString of ProbePlace, 1 the integer.
  b.place(ProbePlace::of<0>(QStringLiteral("a")));
  return b.build();
}

// The list form is one flat array of keys and values in turn; the object form is a usual JSON
// object. Both write members in declaration order.
TEST(WireWrite, MinimalAndFullValuesInBothForms) {
  // With only count set, label and note vanish, flag shows its default, seen_at is an explicit
  // null and numbers an empty list.
  const Probe minimal = ProbeBuilder().count(1).build();
  EXPECT_EQ(write(minimal, Form::List), R"(["count",1,"flag",false,"seen_at",null,"numbers",[]])");
  EXPECT_EQ(write(minimal, Form::Object), R"({"count":1,"flag":false,"seen_at":null,"numbers":[]})");

  const Probe full = fullProbe();
  // Nested records follow the form of the outer one, so children is [["id",6]] here and [{"id":6}]
  // as objects. The enumeration goes out as its code, 4 for roof, and the secret in full.
  EXPECT_EQ(write(full, Form::List),
            R"(["count",1,"label","","flag",false,"note","n","seen_at","2024-05-01T08:00:00.000Z",)"
            R"("numbers",[1,2],"child",["id",5,"name","x"],"status",4,"secret","hunter2",)"
            R"("children",[["id",6]],"place","a"])");
  EXPECT_EQ(write(full, Form::Object),
            R"({"count":1,"label":"","flag":false,"note":"n","seen_at":"2024-05-01T08:00:00.000Z",)"
            R"("numbers":[1,2],"child":{"id":5,"name":"x"},"status":4,"secret":"hunter2",)"
            R"("children":[{"id":6}],"place":"a"})");
  for (Form form : {Form::List, Form::Object}) EXPECT_EQ(read<Probe>(write(full, form), form), full);
}

TEST(WireWrite, RefusesTimestampsOutsideUtc) {
  // toLocal keeps the instant and changes the zone flag. The refusal must rest on the flag, since
  // the machine running the test may itself be in UTC.
  const Probe p = ProbeBuilder().count(1).seenAt(kSeen.toLocal()).build();
  try {
    write(p, Form::Object);
    FAIL();
  } catch (const wire::InvalidArgumentError& e) {
    EXPECT_EQ(e.message(), "Must be in utc for serialization.");
  }
}

TEST(WireWrite, TextMatchesNlohmannEscaping) {
  // The text mixes quotes, control characters, multi-byte characters and half of a surrogate pair.
  // That half has no UTF-8 form, so it is appended as a QChar and cannot be part of the literal.
  const QString tricky = QString::fromUtf8("q\"b\\s/\b\f\n\r\t\x01\x1f\x7f é 😀 ") + QChar(0xD800) + QStringLiteral("x");
  // The lowest 64-bit integer is written as a subtraction because the positive literal
  // 9223372036854775808 would not fit before the minus applies.
  const Probe p = ProbeBuilder().count(-9223372036854775807LL - 1).label(tricky).build();
  for (Form form : {Form::List, Form::Object}) {
    const std::string text = write(p, form);
    // writeText makes the text itself and writeJson builds a tree that nlohmann prints; the two
    // must agree byte for byte.
    EXPECT_EQ(text, wire::writeJson(wire::typeOf<Probe>(), &p, form).dump());
    // The lone surrogate is written as U+FFFD, so what comes back differs from the input in
    // exactly that character.
    EXPECT_EQ(read<Probe>(text, form).label(), QString(tricky).replace(QChar(0xD800), QChar(0xFFFD)));
  }
}

// Reads `input` in a form and writes the result back in the list form, or
// gives the error text.
struct ReadCase {
  // Applies to reading only; the result is written in the list form whatever stands here.
  Form form;
  const char* input;
  // Either the list form of the result or the whole error text; the test compares both in the same
  // way.
  const char* expected;
  friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.input; }
};

// Only the TEST_P below runs on this fixture. The plain TEST cases that share the suite name take
// no parameter.
class WireRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(WireRead, FollowsThePresenceRules) {
  const ReadCase& c = GetParam();
  std::string got;
  // Success and failure end up in one string, so a case that fails unexpectedly shows its error
  // text in the comparison.
  try {
    got = write(read<Probe>(c.input, c.form), Form::List);
  } catch (const std::exception& e) {
    got = e.what();
  }
  EXPECT_EQ(got, c.expected) << c.input;
}

// What a record with count 1 and nothing else writes. Cases expecting it show that the rest of
// their input left no trace.
constexpr const char* kMinimal = R"(["count",1,"flag",false,"seen_at",null,"numbers",[]])";
constexpr const char* kMissingCount =
    R"(Deserializing to 'Probe' failed due to: Tried to construct class "Probe" with null for non-nullable field "count".)";

// The forms differ mainly on null. The object form skips it, so a null count ends in the builder's
// missing-field error; the list form hands it to the member's reader, which reports a type error
// unless the member may be null. For repeated keys the last value wins, but a later null does not
// erase an earlier label. Object reading also takes the list shape, even nested, but not the other
// way round.
INSTANTIATE_TEST_SUITE_P(
    Presence, WireRead,
    ::testing::Values(
        // Required.
        ReadCase{Form::Object, R"({"count":1})", kMinimal}, ReadCase{Form::Object, R"({"count":null})", kMissingCount},
        ReadCase{Form::Object, R"({})", kMissingCount},
        ReadCase{Form::List, R"(["count",null])",
                 "Deserializing to 'Probe' failed due to: type 'Null' is not a subtype of type 'int'"},
        // Optional: null leaves the member as it was.
        ReadCase{Form::List, R"(["count",1,"label",null])", kMinimal},
        ReadCase{Form::List, R"(["count",1,"label","a","label",null])",
                 R"(["count",1,"label","a","flag",false,"seen_at",null,"numbers",[]])"},
        ReadCase{Form::Object, R"({"count":1,"label":"a","label":"b"})",
                 R"(["count",1,"label","b","flag",false,"seen_at",null,"numbers",[]])"},
        // Optional, not nullable: a null fails the list form and keeps the default in the object form.
        ReadCase{Form::Object, R"({"count":1,"flag":null,"note":null})", kMinimal},
        ReadCase{Form::List, R"(["count",1,"flag",null])",
                 "Deserializing to 'Probe' failed due to: type 'Null' is not a subtype of type 'bool'"},
        ReadCase{Form::List, R"(["count",1,"note",null])",
                 "Deserializing to 'Probe' failed due to: type 'Null' is not a subtype of type 'String'"},
        ReadCase{Form::List, R"(["flag",true,"count",1])", R"(["count",1,"flag",true,"seen_at",null,"numbers",[]])"},
        // Always written: a null reads as absent.
        ReadCase{Form::List, R"(["count",1,"seen_at",null])", kMinimal},
        ReadCase{Form::Object, R"({"seen_at":"2024-05-01T10:00:00+02:00","count":2})",
                 R"(["count",2,"flag",false,"seen_at","2024-05-01T08:00:00.000Z","numbers",[]])"},
        // Never absent.
        ReadCase{Form::Object, R"({"count":1,"numbers":null})", kMinimal},
        ReadCase{Form::List, R"(["count",1,"numbers",null])",
                 "Deserializing to 'Probe' failed due to: type 'Null' is not a subtype of type 'List<int>'"},
        ReadCase{Form::List, R"(["count",1,"numbers",[1,null]])",
                 "Deserializing to 'Probe' failed due to: type 'Null' is not a subtype of type 'int'"},
        // Unknown keys are skipped, whatever they hold.
        ReadCase{Form::Object, R"({"count":1,"unknown":{"a":[1,2,{"b":null}]},"other":[1]})", kMinimal},
        ReadCase{Form::List, R"(["count",1,"unknown",[1,{"x":2}],"more",null])", kMinimal},
        // Shapes.
        ReadCase{Form::List, R"(["count"])",
                 "Deserializing to 'Probe' failed due to: A key and value array has an odd number of items"},
        ReadCase{Form::List, R"([1,2])",
                 "Deserializing to 'Probe' failed due to: type 'int' is not a subtype of type 'String'"},
        ReadCase{Form::List, R"({"count":1})",
                 "Deserializing to 'Probe' failed due to: type 'Map' is not a subtype of type 'Probe'"},
        ReadCase{Form::List, R"("count")",
                 "Deserializing to 'Probe' failed due to: type 'String' is not a subtype of type 'Probe'"},
        ReadCase{Form::Object, R"(["count",1])", kMinimal},
        ReadCase{Form::Object, R"({"count":1,"child":["id",5]})",
                 R"(["count",1,"flag",false,"seen_at",null,"numbers",[],"child",["id",5]])"},
        // Errors of nested records name every enclosing record, the outermost first.
        ReadCase{
            Form::Object, R"({"count":1,"child":{"name":"x"}})",
            R"(Deserializing to 'Probe' failed due to: Deserializing to 'ProbeChild' failed due to: Tried to construct class "ProbeChild" with null for non-nullable field "id".)"},
        ReadCase{Form::Object, R"({"count":1,"children":[{"id":1},{"id":"2"}]})",
                 "Deserializing to 'Probe' failed due to: Deserializing to 'ProbeChild' failed due to: type 'String' "
                 "is not a subtype of type 'int'"},
        // Integers must be JSON integers.
        ReadCase{Form::Object, R"({"count":"5"})",
                 "Deserializing to 'Probe' failed due to: type 'String' is not a subtype of type 'int'"},
        ReadCase{Form::Object, R"({"count":5.0})",
                 "Deserializing to 'Probe' failed due to: type 'double' is not a subtype of type 'int'"},
        ReadCase{Form::Object, R"({"count":1.5})",
                 "Deserializing to 'Probe' failed due to: type 'double' is not a subtype of type 'int'"},
        ReadCase{Form::Object, R"({"count":5e0})",
                 "Deserializing to 'Probe' failed due to: type 'double' is not a subtype of type 'int'"},
        ReadCase{Form::Object, R"({"count":true})",
                 "Deserializing to 'Probe' failed due to: type 'bool' is not a subtype of type 'int'"},
        ReadCase{Form::Object, R"({"count":9223372036854775808})",
                 "Deserializing to 'Probe' failed due to: integer out of the 64-bit range"},
        ReadCase{Form::Object, R"({"count":-9223372036854775808})",
                 R"(["count",-9223372036854775808,"flag",false,"seen_at",null,"numbers",[]])"},
        ReadCase{Form::Object, R"({"count":9223372036854775807})",
                 R"(["count",9223372036854775807,"flag",false,"seen_at",null,"numbers",[]])"},
        // Timestamps must be texts; a text that is no timestamp is a format error of its own.
        ReadCase{Form::Object, R"({"count":1,"seen_at":12})",
                 "Deserializing to 'Probe' failed due to: type 'int' is not a subtype of type 'DateTime'"},
        ReadCase{Form::Object, R"({"count":1,"seen_at":"yesterday"})", "Invalid date format"}));

struct EnumCase {
  // Pasted into the input as it stands, so a name carries its own quotes and a code has none.
  const char* json;
  // No value means that the read must fail.
  std::optional<FramingStatus> expected;
  friend void PrintTo(const EnumCase& c, std::ostream* os) { *os << c.json; }
};
class WireEnumRead : public ::testing::TestWithParam<EnumCase> {};

TEST_P(WireEnumRead, TakesCodesAndMemberNames) {
  const EnumCase& c = GetParam();
  const std::string input = std::string(R"({"count":1,"status":)") + c.json + "}";
  if (c.expected) {
    EXPECT_EQ(read<Probe>(input, Form::Object).status(), c.expected);
    return;
  }
  const std::string error = readFailure<Probe>(input, Form::Object);
  // An unknown name is named in the message; an unknown code is not.
  const std::string json = c.json;
  // Strips the quotes, so "Roof" in quotes gives Roof. The size test leaves the name empty for ""
  // and for bare numbers, and the expected message then ends without a colon.
  const std::string name = json.size() > 2 && json.front() == '"' ? json.substr(1, json.size() - 2) : "";
  EXPECT_EQ(error,
            "Deserializing to 'Probe' failed due to: Deserializing to 'FramingStatus' failed due to: "
            "Invalid argument(s)" +
                (name.empty() ? "" : ": " + name));
}

TEST(WireEnumReadName, AnUnknownNameIsCutToAShortPrintableFormAndKeptWhole) {
  // JSON escapes: a bell and a line feed inside the name.
  const std::string json = R"({"count":1,"status":"R\u0007oof\n)" + std::string(100, 'x') + R"("})";
  // The expected excerpt is 40 characters long: "R?oof?" takes 6, 34 of the 100 x's follow, and
  // "..." marks the cut.
  try {
    read<Probe>(json, Form::Object);
    FAIL();
  } catch (const wire::DeserializationError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Deserializing to 'Probe' failed due to: Deserializing to 'FramingStatus' failed due to: "
              "Invalid argument(s): R?oof?" +
                  std::string(34, 'x') + "...");
    try {
      // The outer error keeps the first failure as an exception pointer, so it has to be thrown
      // again before its type and value can be examined.
      std::rethrow_exception(e.rootCause());
    } catch (const wire::InvalidArgumentError& cause) {
      // value() holds all 106 characters with the bell and the line feed, for callers that need
      // the exact name.
      EXPECT_EQ(cause.value(), "R\aoof\n" + std::string(100, 'x'));
    }
  }
  struct Case {
    std::string text;
    std::string excerpt;
  };
  // Each bad byte becomes one question mark, so the two-byte control character gives two and the
  // surrogate three. The literal before "b" is split because \xC3b would be taken as one longer
  // hex escape. The last case sits one character over the limit of 40.
  const Case cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"\xC3\xA9lan", "\xC3\xA9lan"},  // UTF-8 stays
      {"a\xFF\xC3"
       "b",
       "a??b"},                 // broken UTF-8 does not
      {"\xC2\x85x", "??x"},     // nor a C1 control character
      {"\xED\xA0\x80", "???"},  // nor a surrogate
      {std::string(41, 'y'), std::string(40, 'y') + "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(wire::printableExcerpt(c.text), c.excerpt) << c.text;
}

// Codes run from -1 to 4, and 5 and -2 test just outside both ends. Names match by exact case. A
// quoted "2" is looked up as a name and not as a code, and 2.0 fails because a code must be a JSON
// integer.
INSTANTIATE_TEST_SUITE_P(
    Codes, WireEnumRead,
    ::testing::Values(EnumCase{"4", FramingStatus::roof}, EnumCase{"-1", FramingStatus::undefined},
                      EnumCase{"0", FramingStatus::none}, EnumCase{R"("roof")", FramingStatus::roof},
                      EnumCase{R"("undefined")", FramingStatus::undefined}, EnumCase{R"("Roof")", std::nullopt},
                      EnumCase{R"("2")", std::nullopt}, EnumCase{R"("")", std::nullopt}, EnumCase{"5", std::nullopt},
                      EnumCase{"-2", std::nullopt}, EnumCase{"true", std::nullopt}, EnumCase{"2.0", std::nullopt}));

TEST(WireEnum, ErrorsNameTheSentNameAndKeepIt) {
  try {
    read<Probe>(R"({"count":1,"status":"secret-value"})", Form::Object);
    FAIL();
  } catch (const wire::DeserializationError& e) {
    // The rejected name is part of the message even though it came from the input; text that is
    // not valid JSON is treated differently, as the next test shows.
    EXPECT_THAT(e.what(), HasSubstr("Invalid argument(s): secret-value"));
    try {
      std::rethrow_exception(e.rootCause());
    } catch (const wire::InvalidArgumentError& cause) {
      EXPECT_EQ(cause.value(), "secret-value");
    }
  }
  // Called by code, valueOf names what it was given.
  try {
    wire::enumValueOf<FramingStatus>("Roof");
    FAIL();
  } catch (const wire::InvalidArgumentError& e) {
    // The message is the bare name here, without the record levels that reading puts in front.
    EXPECT_EQ(e.message(), "Roof");
  }
  EXPECT_THROW(wire::enumValueOf<FramingStatus>(""), wire::InvalidArgumentError);
  EXPECT_EQ(wire::enumValueOf<FramingStatus>("secondFloor"), FramingStatus::secondFloor);
  EXPECT_EQ(wire::enumFromCode<FramingStatus>(2), FramingStatus::firstFloor);
  // 5 is the first number above the highest code, 4 for roof.
  EXPECT_THROW(wire::enumFromCode<FramingStatus>(5), wire::InvalidArgumentError);
  EXPECT_STREQ(wire::enumName(FramingStatus::firstFloor), "firstFloor");
  // Six values match the codes -1 to 4, and the list starts with the lowest one.
  EXPECT_EQ(wire::enumValues<FramingStatus>().size(), 6u);
  EXPECT_EQ(wire::enumValues<FramingStatus>().front(), FramingStatus::undefined);
}

// JSON parsers tend to quote the token they stopped at. Payloads may hold secrets, so the error
// must not contain any part of "tru_secret".
TEST(WireRead, JsonThatDoesNotParseIsAFormatErrorWithoutItsText) {
  try {
    read<Probe>(R"({"count": tru_secret})", Form::Object);
    FAIL();
  } catch (const wire::FormatError& e) {
    EXPECT_THAT(e.what(), Not(HasSubstr("tru")));
  }
  // A complete value followed by more text is refused as well, instead of being read up to the
  // closing brace.
  EXPECT_THROW(read<Probe>(R"({"count":1} trailing)", Form::Object), wire::FormatError);
}

TEST(WireRead, DeepNestingNeitherCrashesNorEchoes) {
  // Gives depth opening brackets followed by as many closing ones, so nested(3) is [[[]]].
  auto nested = [](int depth) { return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']'); };
  // Within the limit, a skipped value reads.
  const std::string shallow = R"({"count":1,"deep":)" + nested(kMaxJsonDepth - 1) + "}";
  // The outer object counts as one level, so kMaxJsonDepth - 1 arrays inside it reach the limit
  // exactly.
  EXPECT_EQ(read<Probe>(shallow, Form::Object).count(), 1);
  // Beyond it, a decode error that names the limit, not the text.
  const std::string deep = nested(200000);
  // Covers depth under an unknown key that is skipped, depth under a choice that tries its
  // alternatives, and a text just one level over the limit.
  for (const std::string& text : {R"({"count":1,"deep":)" + deep + "}", R"({"count":1,"place":)" + deep + "}",
                                  R"({"count":1,"deep":)" + nested(kMaxJsonDepth) + "}"}) {
    const std::string error = readFailure<Probe>(text, Form::Object);
    // The whole text is compared: no record is named in front of it, unlike errors from a member's
    // value.
    EXPECT_EQ(error, "The JSON text nests deeper than 256 levels");
  }
  // A tree built elsewhere is walked without recursion all the same.
  const auto tree = nlohmann::ordered_json::parse(R"({"count":1,"deep":)" + deep + "}");
  Probe fromTree;
  // The tree enters through readJson and has no text to measure, so the limit must hold on this
  // path too.
  EXPECT_THROW(wire::readJson(wire::typeOf<Probe>(), tree, &fromTree, Form::Object), wire::FormatError);
  EXPECT_TRUE(jsonDepthWithin(shallow));
  // The check also works by itself on plain text, without a type to read.
  EXPECT_FALSE(jsonDepthWithin(deep));
  // Brackets inside strings do not count.
  EXPECT_TRUE(jsonDepthWithin(R"({"a":")" + std::string(1000, '[') + R"(\"[["})"));
}

// Writes a tree and reads it back in both forms, so that readJson follows the same rules as
// readText. A wrong member type must raise the same kind of error.
TEST(WireRead, JsonTreesReadLikeText) {
  const Probe full = fullProbe();
  for (Form form : {Form::List, Form::Object}) {
    const nlohmann::ordered_json json = wire::writeJson(wire::typeOf<Probe>(), &full, form);
    Probe back;
    wire::readJson(wire::typeOf<Probe>(), json, &back, form);
    EXPECT_EQ(back, full);
  }
  Probe bad;
  EXPECT_THROW(
      wire::readJson(wire::typeOf<Probe>(), nlohmann::ordered_json::parse(R"({"count":"x"})"), &bad, Form::Object),
      wire::DeserializationError);
}

// Each alternative is tried and has its own slot, which stays empty when the input does not fit:
// "a" fills slot 0 and leaves slot 1 without a value.
TEST(WireChoice, AnyOfKeepsEveryKindThatReads) {
  const Probe text = read<Probe>(R"({"count":1,"place":"a"})", Form::Object);
  EXPECT_EQ(text.place()->get<0>(), QStringLiteral("a"));
  EXPECT_FALSE(text.place()->get<1>());
  const Probe number = read<Probe>(R"(["count",1,"place",2])", Form::List);
  EXPECT_EQ(number.place()->get<1>(), 2);
  EXPECT_NE(text, read<Probe>(R"({"count":1,"place":"2"})", Form::Object));
  // Text "2" and number 2 fill different slots, so they are unequal although they look alike.
  EXPECT_NE(read<Probe>(R"({"count":1,"place":"2"})", Form::Object),
            read<Probe>(R"({"count":1,"place":2})", Form::Object));
  // None of these is a text or an integer; 1.5 shows that a fraction is not cut down to fit. The
  // error lists the alternatives that were tried.
  for (const char* bad : {"1.5", "true", "{}", "[]"}) {
    const std::string error = readFailure<Probe>(std::string(R"({"count":1,"place":)") + bad + "}", Form::Object);
    EXPECT_EQ(error,
              "Deserializing to 'Probe' failed due to: failed to deserialize to any of the provided types: "
              "AnyOf<String, int>")
        << bad;
  }
}

TEST(WireChoice, OneOfNeedsExactlyOneMatch) {
  const Probe name = read<Probe>(R"({"count":1,"code":"roof"})", Form::Object);
  EXPECT_EQ(name.code()->get<1>(), FramingStatus::roof);
  // 2 reads as an integer and also as the code of firstFloor, so the choice is ambiguous and
  // refused. With these two types, an enumeration value can only arrive by name.
  EXPECT_EQ(readFailure<Probe>(R"({"count":1,"code":2})", Form::Object),
            "Deserializing to 'Probe' failed due to: more than one match found: int, FramingStatus");
  EXPECT_EQ(readFailure<Probe>(R"({"count":1,"code":"x"})", Form::Object),
            "Deserializing to 'Probe' failed due to: failed to deserialize to any of the provided types: OneOf<int, "
            "FramingStatus>");
}

// A failed build must not consume the builder, so that a caller can add the missing member and try
// again.
TEST(WireBuilder, DefaultsChecksAndKeepsItsSlotsAfterAFailure) {
  ProbeBuilder b;
  // Defaults are visible in the builder before anything is set or built.
  EXPECT_EQ(b.flag(), false);
  EXPECT_FALSE(b.note());
  b.label("kept");
  try {
    b.build();
    FAIL();
  } catch (const wire::MissingFieldError& e) {
    EXPECT_STREQ(e.what(), R"(Tried to construct class "Probe" with null for non-nullable field "count".)");
    EXPECT_EQ(e.typeName(), "Probe");
    EXPECT_EQ(e.fieldName(), "count");
  }
  const Probe p = b.count(3).build();
  // Set before the failed build and still there after it.
  EXPECT_EQ(p.label(), QStringLiteral("kept"));
  EXPECT_TRUE(p.numbers().empty());  // never absent: built empty
  EXPECT_FALSE(p.children());        // optional list: absent until touched
  // Building twice gives equal values, so a successful build leaves the builder usable as well.
  EXPECT_EQ(b.build(), p);
}

TEST(WireBuilder, SettersTakeValuesOptionalsAndNone) {
  ProbeBuilder b;
  // An optional also converts to bool by itself, which would turn optional(false) into true. The
  // setter has to take the inner value.
  b.count(std::optional<std::int64_t>(4)).flag(std::optional<bool>(false)).label(std::optional<QString>());
  b.note(QStringLiteral("n")).child(ProbeChildBuilder().id(1).build()).numbers(wire::List<std::int64_t>{7});
  const Probe p = b.build();
  EXPECT_EQ(p.count(), 4);
  EXPECT_EQ(p.flag(), false);  // the optional's value, not whether it has one
  EXPECT_FALSE(p.label());
  EXPECT_EQ(p.child()->id(), 1);
  EXPECT_EQ(p.numbers(), (wire::List<std::int64_t>{7}));
  // Passing no value clears a member entirely: flag loses even its default false and becomes
  // absent.
  b.flag(std::optional<bool>()).child(std::nullopt);
  EXPECT_FALSE(b.build().flag());
  EXPECT_FALSE(b.build().child());
}

TEST(WireBuilder, NestedBuildersReportTheMemberThatFailed) {
  const char* inner = R"(Tried to construct class "ProbeChild" with null for non-nullable field "id".)";
  ProbeBuilder b;
  // Touching the nested builder without giving an id makes child present but impossible to build.
  b.child().name("no id");
  // Whether or not `count` is set, the failing nested builder is named.
  for (bool withCount : {false, true}) {
    // In the first round count is missing too, yet the error is about child: nested builders run
    // before the record checks its own members.
    if (withCount) b.count(1);
    try {
      b.build();
      FAIL();
    } catch (const wire::NestedFieldError& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string(R"(Tried to build class "Probe" but nested builder for field "child" threw: )") + inner);
    }
  }
  // Clearing the member drops the nested builder with its half-filled state, and the build
  // succeeds.
  b.child(std::nullopt);
  EXPECT_FALSE(b.build().child());

  // Required and never-absent records are built from empty builders when unset.
  ProbePairBuilder pair;
  // Neither record is touched, yet both are built and fail for want of an id, first before second
  // in declaration order.
  pair.note("n");
  try {
    pair.build();
    FAIL();
  } catch (const wire::NestedFieldError& e) {
    EXPECT_EQ(e.fieldName(), "first");
  }
  pair.first(ProbeChildBuilder().id(1).build());
  try {
    pair.build();
    FAIL();
  } catch (const wire::NestedFieldError& e) {
    EXPECT_EQ(e.fieldName(), "second");
  }
  // Fills the untouched member through its nested builder, while first was given a finished
  // record; both ways must work.
  pair.second().id(2);
  const ProbePair built = pair.build();
  EXPECT_EQ(built.first().id(), 1);
  EXPECT_EQ(built.second().id(), 2);
}

TEST(WireBuilder, CopiesOnWriteAndLeavesValuesAlone) {
  const Probe original = fullProbe();
  const Probe same = original.toBuilder().build();
  EXPECT_EQ(same, original);
  // The lambda edits a builder opened on the original, through a nested record and through a list,
  // the two places where shared content could leak back.
  const Probe changed = original.rebuild([](ProbeBuilder& b) {
    b.child().name("y");
    b.numbers().add(3);
  });
  EXPECT_EQ(original.child()->name(), QStringLiteral("x"));
  EXPECT_EQ(original.numbers().size(), 2u);
  EXPECT_EQ(changed.child()->name(), QStringLiteral("y"));
  // The nested builder starts from the existing child, so changing the name keeps id 5.
  EXPECT_EQ(changed.child()->id(), 5);
  EXPECT_EQ(changed.numbers().size(), 3u);
  ProbeBuilder reopened = original.toBuilder();
  EXPECT_EQ(reopened.count(), 1);  // reading a member opens the builder
  EXPECT_EQ(reopened.build(), original);
  // Throws away what the builder held and takes over all members of the other value.
  reopened.replace(changed);
  EXPECT_EQ(reopened.build(), changed);
}

TEST(WireValue, EqualityAndHashCoverEveryMember) {
  const Probe base = fullProbe();
  // Two separately built values must hash alike, so the hash may depend only on content.
  EXPECT_EQ(base.hashCode(), fullProbe().hashCode());
  EXPECT_EQ(base, fullProbe());
  // Each entry changes one member of the full record. The local time is the same instant with
  // another flag, {2, 1} holds the same numbers in another order, and clear() leaves an empty
  // list, not an absent one.
  const std::vector<std::function<void(ProbeBuilder&)>> changes = {
      [](ProbeBuilder& b) { b.count(2); },
      [](ProbeBuilder& b) { b.label(std::nullopt); },
      [](ProbeBuilder& b) { b.flag(std::nullopt); },  // absent is not false
      [](ProbeBuilder& b) { b.seenAt(kSeen.toLocal()); },
      [](ProbeBuilder& b) {
        b.numbers().items() = {2, 1};
      },
      [](ProbeBuilder& b) { b.child().name("z"); },
      [](ProbeBuilder& b) { b.status(FramingStatus::none); },
      [](ProbeBuilder& b) { b.secret("other"); },
      [](ProbeBuilder& b) { b.children().clear(); },
      [](ProbeBuilder& b) { b.place(ProbePlace::of<1>(std::int64_t{1})); },
  };
  // The index is streamed because the lambdas have no name that a failure could show.
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const Probe other = base.rebuild(changes[i]);
    EXPECT_NE(other, base) << i;
    // Different values may share a hash in general; for these fixed ones a match would suggest a
    // member left out of it.
    EXPECT_NE(other.hashCode(), base.hashCode()) << i;
    // Hash codes stay within 29 bits, that is below 536870912.
    EXPECT_LT(other.hashCode(), 1u << 29);
  }
}

// Uses member names and enumeration names where the wire has keys and codes: seenAt, not seen_at,
// and roof, not 4. The choice shows the index of its filled slot, and the absent code gets no
// line.
TEST(WireValue, TextFormListsPresentMembersAndHidesSecrets) {
  EXPECT_EQ(fullProbe().toString(), QStringLiteral("Probe {\n"
                                                   "  count=1,\n"
                                                   "  label=,\n"
                                                   "  flag=false,\n"
                                                   "  note=n,\n"
                                                   "  seenAt=2024-05-01 08:00:00.000Z,\n"
                                                   "  numbers=[1, 2],\n"
                                                   "  child=ProbeChild {\n"
                                                   "    id=5,\n"
                                                   "    name=x,\n"
                                                   "  },\n"
                                                   "  status=roof,\n"
                                                   "  secret=<redacted>,\n"
                                                   "  children=[ProbeChild {\n"
                                                   "    id=6,\n"
                                                   "  }],\n"
                                                   "  place={0: a},\n"
                                                   "}"));
  // An unset seenAt is left out here although the wire form writes it as null. The empty numbers
  // list is present and therefore shown.
  EXPECT_EQ(ProbeBuilder().count(1).flag(std::nullopt).build().toString(),
            QStringLiteral("Probe {\n  count=1,\n  numbers=[],\n}"));
}

}  // namespace
}  // namespace veltrix
