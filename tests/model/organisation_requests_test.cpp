// What each organisation, community and user model departs in: the update
// requests as the pages build them, the stored list forms, the enumeration
// codes, nested build failures and the hidden secrets.

#include <gmock/gmock.h>

#include "model/assignment_role.h"
#include "model/assignment_type.h"
#include "model/crawler_community_status.h"
#include "model/user_role.h"
#include "model/user_type.h"
#include "organisation_samples.h"

namespace veltrix {
namespace {

using namespace veltrix::test;
using namespace veltrix::test::org;
using ::testing::HasSubstr;
using ::testing::Not;

// Text in the object form, as the registry for the API writes it. Most checks below compare this
// text as a whole, so the order of the members counts as well as their values.
template <class T>
std::string objectText(const T& value) {
  return standardSerializers().toText(value);
}

// A builder given only the id still builds: the three flags start as false and are written, while
// an unset name, master id or recipient list leaves no key behind.
TEST(AccountUpdate, FlagsAreAlwaysWrittenAndValuesOnlyWhenSet) {
  EXPECT_EQ(
      objectText(AccountUpdateBuilder().accountId(5).build()),
      R"({"account_id":5,"has_account_name":false,"has_account_master_id":false,"has_note_email_recipients":false})");
  // The national builder removed: the flag without a value clears it.
  AccountUpdateBuilder removeMaster;
  // The flag is set without accountMasterId, so the text has "has_account_master_id":true and no
  // "account_master_id" key. That pair is how the request says "changed, and now without a value".
  removeMaster.accountId(5).hasAccountMasterId(true);
  EXPECT_EQ(
      objectText(removeMaster.build()),
      R"({"account_id":5,"has_account_name":false,"has_account_master_id":true,"has_note_email_recipients":false})");
  // Touching the recipient list makes it present, so all recipients removed
  // goes as an empty list.
  AccountUpdateBuilder clearRecipients;
  // The accessor returns the list's own builder, not the account's, so it ends the chain and the
  // flag needs a statement of its own. Without this call the list would stay unset and its key
  // would be missing, as in the first case.
  clearRecipients.accountId(5).noteEmailRecipients();
  clearRecipients.hasNoteEmailRecipients(true);
  EXPECT_THAT(objectText(clearRecipients.build()),
              HasSubstr(R"("note_email_recipients":[],"has_note_email_recipients":true})"));
  // A builder made from a stored builder's list copies it whole.
  AccountUpdateBuilder rename;
  rename.accountId(11).accountName("Brookline Homes TX").hasAccountName(true);
  // The setter takes a list builder, hence toBuilder() on the stored list. The flag follows on the
  // same chain, because the setter hands back the update builder.
  rename.noteEmailRecipients(account().noteEmailRecipients().toBuilder()).hasNoteEmailRecipients(true);
  const AccountUpdate update = rename.build();
  EXPECT_EQ(update.noteEmailRecipients(), account().noteEmailRecipients());
  // The create request has no flags at all: the two values that were set are the whole text.
  EXPECT_EQ(objectText(AccountCreateBuilder().marketId(13).accountName("Brookline").build()),
            R"({"market_id":13,"account_name":"Brookline"})");
}

// The list form puts names and values in one flat array. The unset enable_email_note_self is
// written as null there, while the unset identifier method and grid config are left out together
// with their names.
TEST(DivisionUpdate, WritesTheNoteEmailSettingAlwaysAndTheLayoutWhole) {
  EXPECT_EQ(serializers().toText(DivisionUpdateBuilder().divisionId(3).build()),
            R"(["division_id",3,"has_division_name",false,"has_default_identifier_method",false,)"
            R"("enable_email_note_self",null,"has_enable_email_note_self",false,"has_lot_grid_config",false])");
  DivisionUpdateBuilder b;
  // False is a real value here and differs from the unset state: this one writes false where the
  // builder above wrote null.
  b.divisionId(3).enableEmailNoteSelf(false).hasEnableEmailNoteSelf(true);
  b.defaultIdentifierMethod(IdentifierMethod::address).hasDefaultIdentifierMethod(true);
  // The whole config goes into the request, not a difference: all three sample columns appear
  // below with both their flags, hidden and disabled ones too.
  b.lotGridConfig(lotGridConfig().toBuilder()).hasLotGridConfig(true);
  const DivisionUpdate update = b.build();
  EXPECT_EQ(update.lotGridConfig(), lotGridConfig());
  EXPECT_EQ(
      objectText(update),
      R"({"division_id":3,"has_division_name":false,"default_identifier_method":1,"has_default_identifier_method":true,)"
      R"("enable_email_note_self":false,"has_enable_email_note_self":true,"lot_grid_config":{"columns":[)"
      R"({"key":"foundation","is_enabled":true,"is_visible":true},{"key":"hvac","is_enabled":true,"is_visible":false},)"
      R"({"key":"lot_complete","is_enabled":false,"is_visible":false}]},"has_lot_grid_config":true})");
  // A nested config that nobody touched stays absent after build(). It doesn't turn into a config
  // with an empty column list, which would read as a real layout.
  EXPECT_FALSE(DivisionUpdateBuilder().divisionId(3).build().lotGridConfig());
}

// With just the id set, each of the eight flags is written as false and no value key appears.
TEST(CommunityUpdate, EditedFieldsGoWithTheirFlagsAndNothingElse) {
  EXPECT_EQ(objectText(CommunityUpdateBuilder().communityId(7).build()),
            R"({"community_id":7,"has_market_id":false,"has_community_name":false,"has_community_street1":false,)"
            R"("has_community_street2":false,"has_community_city":false,"has_community_state":false,)"
            R"("has_community_zip":false,"has_product_types":false})");
  CommunityUpdateBuilder b;
  // Two ways to empty a field side by side. The zip has its flag but no value, so its key is
  // missing. The second street line is set to the empty text, which counts as a value and is
  // written as "".
  b.communityId(7).hasCommunityZip(true).communityStreet2("").hasCommunityStreet2(true);
  // Touching the list is enough to make it present, so it goes as [] although nothing was added.
  b.productTypes();
  b.hasProductTypes(true);
  const std::string text = objectText(b.build());
  EXPECT_THAT(text, HasSubstr(R"("community_street2":"","has_community_street2":true)"));
  EXPECT_THAT(
      text,
      HasSubstr(
          R"("has_community_state":false,"has_community_zip":true,"product_types":[],"has_product_types":true})"));
  // The quotes belong to the pattern. A bare community_zip would also be found inside
  // "has_community_zip", which is in the text, and the check would fail.
  EXPECT_THAT(text, Not(HasSubstr("\"community_zip\"")));
}

// Unlike the recipient list of AccountUpdate, the six add and remove lists start present and
// empty, so an untouched request writes each as []. The email goes because it was set; is_enabled
// was not, so just its flag appears.
TEST(UserConfigUpdate, ListsAreAlwaysWrittenAndOnlyTheFlaggedValuesGo) {
  UserConfigUpdateBuilder b;
  b.userId(51).email("new@veltrix.test").hasEmail(true);
  EXPECT_EQ(objectText(b.build()),
            R"({"user_id":51,"email":"new@veltrix.test","has_email":true,"has_is_enabled":false,"add_division_ids":[],)"
            R"("remove_division_ids":[],"add_market_ids":[],"remove_market_ids":[],"add_roles":[],"remove_roles":[]})");
  // Roles travel as codes in the order they were added: globalAdmin is 1 and field is 3, which
  // gives [1,3]. The builder is used again after build() and keeps what it already held.
  b.addRoles().add(UserRole::globalAdmin).add(UserRole::field);
  // Setting none removes the list altogether, so the key disappears instead of being written as
  // [].
  b.removeMarketIds(std::nullopt);
  const std::string text = objectText(b.build());
  EXPECT_THAT(text, HasSubstr(R"("add_roles":[1,3])"));
  EXPECT_THAT(text, Not(HasSubstr("remove_market_ids")));
  // Read again through the builder, an absent list starts empty.
  EXPECT_TRUE(b.removeMarketIds().empty());
  // The accessor in the check above has changed the builder: it put an empty list back in place of
  // the absent one, so the same builder now writes the key again.
  EXPECT_THAT(objectText(b.build()), HasSubstr(R"("remove_market_ids":[])"));
}

TEST(LotGridConfig, StoredListFormReadsBackEqualInItsOrder) {
  LotGridConfigBuilder b;
  // Neither flag is set here, and the stored text below shows true for both: a column starts
  // enabled and visible.
  b.columns().add(LotGridColumnConfigBuilder().key("foundation").build());
  b.columns().add(LotGridColumnConfigBuilder().key("hvac").isVisible(false).build());
  const LotGridConfig config = b.build();
  const std::string stored = serializers().toText(config);
  // Each level is its own flat array of names and values, so a column is a six-element array
  // inside the array of columns.
  EXPECT_EQ(stored, R"(["columns",[["key","foundation","is_enabled",true,"is_visible",true],)"
                    R"(["key","hvac","is_enabled",true,"is_visible",false]]])");
  EXPECT_EQ(serializers().fromText<LotGridConfig>(stored), config);
  // The sample adds a third column with both flags false, so the round trip also covers values
  // that differ from the defaults.
  EXPECT_EQ(serializers().fromText<LotGridConfig>(serializers().toText(lotGridConfig())), lotGridConfig());

  // Order is part of the value.
  LotGridConfigBuilder swapped;
  // The same two columns in the opposite order. Equality must see the difference, or a layout that
  // was merely rearranged would pass as unchanged.
  swapped.columns().add(config.columns()[1]).add(config.columns()[0]);
  EXPECT_NE(swapped.build(), config);

  // A column keeps its flags through its builder; a flag set to none is not written.
  const LotGridColumnConfig hidden = lotGridConfig().columns()[2];
  // The third sample column has both flags false while the builder's defaults are true. A
  // toBuilder() or rebuild() that lost a flag would therefore show up as true here.
  EXPECT_FALSE(*hidden.toBuilder().build().isEnabled());
  EXPECT_FALSE(*hidden.rebuild([](LotGridColumnConfigBuilder& c) { c.key("lvt_lvp"); }).isVisible());
  // None replaces the default true, and the member is then dropped with its name. This differs
  // from enable_email_note_self in DivisionUpdate, which is written as null in the same form.
  EXPECT_EQ(serializers().toText(LotGridColumnConfigBuilder().key("tile").isVisible(std::nullopt).build()),
            R"(["key","tile","is_enabled",true])");
  // The key has no default, so an untouched column builder can't be built.
  EXPECT_EQ(buildError(LotGridColumnConfigBuilder()), missing("LotGridColumnConfig", "key"));
}

// Seven names and seven values alternate in one array of fourteen elements. The user type is
// stored as its code, internal as 1, and the accented surname is written as it is, without
// escapes.
TEST(User, StoredListFormIsTheFlatArrayOfItsSevenMembers) {
  const User signedIn = make<User>([](UserBuilder& b) {
    b.userId(12).userType(UserType::internal).username("ana").email("ana@veltrix.test").firstName("Ana");
    b.lastName("Núñez").isEnabled(true);
  });
  const std::string stored = serializers().toText(signedIn);
  EXPECT_EQ(stored, R"(["user_id",12,"user_type",1,"username","ana","email","ana@veltrix.test","first_name","Ana",)"
                    R"("last_name","Núñez","is_enabled",true])");
  const User back = serializers().fromText<User>(stored);
  EXPECT_EQ(back, signedIn);
  EXPECT_EQ(back.userType(), UserType::internal);
}

TEST(Enumerations, ReadByCodeOrNameAndWriteTheirCodes) {
  // One read through a wire name. The input is JSON text, so a name needs its own quotes inside
  // the string, while a code stands bare.
  struct Case {
    const char* type;
    const char* in;
    const char* out;  // nullptr when the read fails
  };
  // The rows pair accepted values with near misses: the first code past the end (AssignmentRole
  // takes 3 and refuses 4), a name in the wrong case ("team" reads, "Team" doesn't) and a JSON
  // value that is neither number nor text (true). A name is written back as its code, so "sales"
  // comes out as 3.
  const Case cases[] = {
      {"AssignmentRole", "1", "1"},
      {"AssignmentRole", "-1", "-1"},
      {"AssignmentRole", "3", "3"},
      {"AssignmentRole", "4", nullptr},
      {"AssignmentRole", "\"sales\"", "3"},
      {"AssignmentType", "1", "1"},
      {"AssignmentType", "2", nullptr},
      {"AssignmentType", "\"team\"", "1"},
      {"AssignmentType", "\"Team\"", nullptr},
      {"AssignmentType", "-1", "-1"},
      {"CrawlerCommunityStatus", "1", "1"},
      {"CrawlerCommunityStatus", "3", "3"},
      {"CrawlerCommunityStatus", "4", nullptr},
      {"UserType", "-1", "-1"},
      {"UserType", "4", nullptr},
      {"UserType", "\"external\"", "2"},
      {"UserRole", "4", "4"},
      {"UserRole", "5", nullptr},
      {"UserRole", "\"globalAdmin\"", "1"},
      {"UserRole", "true", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.in);
    // Both registries run through the same rows, because an enumeration has one form in storage
    // and on the API.
    for (const SerializerRegistry* r : {&serializers(), &standardSerializers()}) {
      if (c.out) {
        EXPECT_EQ(r->toText(c.type, r->fromText(c.type, c.in)), c.out);
      } else {
        // Reading throws and hands back no undefined member, so an unknown code can't slip through
        // as a valid value.
        EXPECT_THROW(r->fromText(c.type, c.in), wire::DeserializationError);
      }
    }
  }
  EXPECT_EQ(readError<AssignmentType>(standardSerializers(), "2"),
            "Deserializing to 'AssignmentType' failed due to: Invalid argument(s)");
  // A name read from JSON stays out of the error text, for the caller only.
  try {
    // This read has to throw. If it returns, ADD_FAILURE records that and the test goes on.
    standardSerializers().fromText<AssignmentType>("\"Team\"");
    ADD_FAILURE();
  } catch (const wire::DeserializationError& e) {
    // The root cause is held as an exception pointer, so it must be thrown again to reach its
    // type. A cause of another type would leave both handlers and fail the test.
    try {
      std::rethrow_exception(e.rootCause());
    } catch (const wire::InvalidArgumentError& cause) {
      EXPECT_EQ(cause.value(), "Team");
    }
  }
  EXPECT_EQ(wire::enumValueOf<CrawlerCommunityStatus>("ignored"), CrawlerCommunityStatus::ignored);
  EXPECT_EQ(toString(AssignmentRole::preinspection), QStringLiteral("preinspection"));
  // Adding or removing a role changes this count, so it has to be updated together with the
  // enumeration.
  EXPECT_EQ(wire::enumValues<UserRole>().size(), 6u);
  // A member unknown to the role enumeration fails the membership that holds it.
  Json membership = objectOf(teamUser());
  // The rest of the membership stays valid, so the role is the one possible reason for the
  // failure. The error names the record first and the enumeration inside it.
  membership["assignment_role"] = 7;
  EXPECT_THAT(readError<TeamUser>(standardSerializers(), membership.dump()),
              HasSubstr("Deserializing to 'TeamUser' failed due to: Deserializing to 'AssignmentRole' failed"));
}

TEST(Envelopes, NestedBuildersThatFailNameTheEnvelopeAndTheMember) {
  AccountCreateResultBuilder account;
  // The nested builder starts from a complete config and then loses one required member. The
  // accessor in the next line returns the builder held by the envelope, so the change takes effect
  // in place.
  account.success(true).divisionAccountConfig(divisionAccountConfig().toBuilder());
  account.divisionAccountConfig().divisionAccountName(std::nullopt);
  EXPECT_EQ(buildError(account), nested("AccountCreateResult", "divisionAccountConfig",
                                        missing("DivisionAccountConfig", "divisionAccountName")));

  // Reported even when "success" is missing as well.
  CommunityCreateResultBuilder created;
  // The accessor creates the nested builder on first use. It gets its two ids but no name, and the
  // envelope's "success" is left unset.
  created.community().communityId(1).marketId(2);
  EXPECT_EQ(buildError(created), nested("CommunityCreateResult", "community", missing("Community", "communityName")));
  // Once the nested builder is complete, the same envelope builder gets past it and reports its
  // own missing member.
  created.community(community().toBuilder());
  EXPECT_EQ(buildError(created), missing("CommunityCreateResult", "success"));

  TeamUserResultBuilder member;
  // success() returns the envelope builder and teamUser() the nested one, so teamUserId lands on
  // the member. The next required member, teamId, is the one named.
  member.success(true).teamUser().teamUserId(1);
  EXPECT_EQ(buildError(member), nested("TeamUserResult", "teamUser", missing("TeamUser", "teamId")));

  UserConfigUpdateResultBuilder config;
  // Adding a division touches the config but not its user. The config needs a user, so the
  // untouched user builder is built as well and fails, and the text shows two nested levels before
  // it reaches User.userId.
  config.success(true).userConfig().divisions().add(userConfigDivision());
  EXPECT_EQ(buildError(config),
            nested("UserConfigUpdateResult", "userConfig", nested("UserConfig", "user", missing("User", "userId"))));

  LoginResponseBuilder login;
  login.user(user().toBuilder());
  EXPECT_EQ(buildError(login), missing("LoginResponse", "token"));
  EXPECT_EQ(buildError(DivisionBuilder().divisionId(1).defaultIdentifierMethod(IdentifierMethod::manual)),
            missing("Division", "divisionName"));
}

TEST(Secrets, TextFormsHideThePasswordAndTheToken) {
  // The generic lambda is given T::Builder& by make(), so the call doesn't have to name the
  // builder type.
  const RegistrationRequest request = make<RegistrationRequest>(
      [](auto& b) { b.email("ana@veltrix.test").lastName("Núñez").firstName("Ana").password("pa55-word"); });
  const LoginResponse login =
      make<LoginResponse>([](auto& b) { b.user(user().toBuilder()).token("eyJ.session.token"); });
  EXPECT_THAT(request.toString().toStdString(), Not(HasSubstr("pa55-word")));
  // The member's name stays visible and its value is replaced, so a log still shows that a
  // password was part of the request.
  EXPECT_THAT(request.toString().toStdString(), HasSubstr("  password=<redacted>,\n"));
  EXPECT_THAT(login.toString().toStdString(), Not(HasSubstr("eyJ.session.token")));
  // The nested user is printed in full with deeper indentation. Hiding applies to the marked
  // member, not to the whole response. The id 51 comes from the user() sample.
  EXPECT_THAT(login.toString().toStdString(), HasSubstr("  user=User {\n    userId=51,\n"));
  // The wire forms carry them unchanged.
  EXPECT_EQ(objectText(request),
            R"({"email":"ana@veltrix.test","last_name":"Núñez","first_name":"Ana","password":"pa55-word"})");
  EXPECT_EQ(standardSerializers().fromText<LoginResponse>(objectText(login)).token(),
            QStringLiteral("eyJ.session.token"));
  // Equality compares the real password although the two text forms would look the same.
  EXPECT_NE(request, request.rebuild([](auto& b) { b.password("other"); }));
}

}  // namespace
}  // namespace veltrix
