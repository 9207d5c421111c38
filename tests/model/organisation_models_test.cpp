// The organisation, community and user models walked as a whole: every type
// round-trips through both forms with its keys in declaration order, the
// registries know each by its wire name, and the readers keep each type's
// defaults, nulls and first missing member.

#include <gmock/gmock.h>

#include <functional>
#include <set>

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

// Each fragment starts with a space so it can be appended straight to a list of keys. A type whose
// only other key is "account" becomes "account success message" with kOutcome. Dropping the space
// would fuse two keys and break the comparison with joined(), which puts exactly one space between
// keys.
const std::string kAudit = " created_at created_by updated_at updated_by";
const std::string kOutcome = " success message";

// Every check that holds for any sound value of any model.
template <class T>
void expectSound(const T& value) {
  // Takes the value through the text forms first. The checks below then go through the registry,
  // where the type is known only by its wire name and the value travels in a std::any.
  expectRoundTrip(value);
  // Through the registry by wire name, as the outbox reads its payloads.
  const std::any back = serializers().fromText(T::wireName, serializers().toText(T::wireName, std::any(value)));
  // The pointer form of any_cast gives null on a type mismatch instead of throwing. The fatal
  // assertion then leaves this function, so the by-value any_cast on the next line never meets a
  // wrong type and never throws bad_any_cast.
  ASSERT_NE(std::any_cast<T>(&back), nullptr);
  EXPECT_EQ(std::any_cast<T>(back), value);
  // An untouched builder gives the same value back; an opened one an equal one.
  EXPECT_EQ(value.toBuilder().build().sharedData(), value.sharedData());
  // Replacing the builder's content with its own built value changes no member but still counts as
  // an edit. For that reason only equality is asked for here, while the untouched builder above
  // must give back the same shared data.
  const T rebuilt = value.rebuild([](typename T::Builder& b) { b.replace(b.build()); });
  EXPECT_EQ(rebuilt, value);
  // Only the first line of the printed form is compared: section with 0, 0 keeps the text before
  // the first newline. For an Account that line has to be "Account {", while the member lines
  // below it are not checked here.
  EXPECT_EQ(value.toString().section('\n', 0, 0), QString(T::wireName) + " {");
}

// One model value with its C++ type erased, so that values of many unrelated types fit in one
// vector. The type survives only inside the two closures, which sample() creates while it still
// knows T.
struct Sample {
  std::string type;
  // Members that have a default belong in this list even when the sample doesn't set them, because
  // they are written anyway. An optional member is left out of the object form while absent, so a
  // sample has to set it for its key to appear.
  std::string keys;  // of the value's object form, in order
  // Runs the free function template expectSound on the captured value. Its assertions report to
  // the test that is running, and a fatal one ends only that call, not the loop over the samples.
  std::function<void()> expectSound;
  // Builds the object form on demand, so a type that fails to serialize does so inside the traced
  // loop of the test and not while the table is being filled.
  std::function<Json()> object;
};

// Both closures capture the value by copy. The argument is often a temporary from make() or a
// sample function, so capturing by reference would leave them pointing at a destroyed object by
// the time the test calls them.
template <class T>
Sample sample(const T& value, std::string keys) {
  return {T::wireName, std::move(keys), [value] { expectSound(value); }, [value] { return objectOf(value); }};
}

// Puts a space before each key except the first: "user" and "token" give "user token", and an
// empty vector gives an empty string. Comparing the result with Sample::keys checks the presence,
// the spelling and the order of the keys in one step.
std::string joined(const std::vector<std::string>& keys) {
  std::string out;
  for (const auto& k : keys) out += (out.empty() ? "" : " ") + k;
  return out;
}

// Holds one sample for each model type; the first test rejects a repeated type and checks the
// total. The key strings follow the order in which members are written, not the order of the
// builder calls: RegistrationRequest is filled first name before last name, yet expects last_name
// before first_name.
std::vector<Sample> samples() {
  return {
      sample(account(), "account_id account_master_id market_id account_name note_email_recipients" + kAudit),
      sample(accountMaster(), "account_master_id account_master_name" + kAudit),
      sample(make<AccountCreate>([](auto& b) {
               b.marketId(13).accountName("Brookline").divisionId(21).divisionAccountName("B TX").accountMasterId(12);
             }),
             "market_id account_name division_id division_account_name account_master_id"),
      sample(make<AccountUpdate>([](auto& b) {
               // In an update request a value and its has_ flag are separate members with separate
               // keys, and the flag's key comes right after the value's. The sample sets both
               // halves of each pair.
               b.accountId(11).accountName("B").hasAccountName(true).accountMasterId(12).hasAccountMasterId(true);
               // Hands over a complete list builder in one call, which returns the outer builder
               // so that the flag can be chained on. Calling add() on a list accessor, as other
               // samples do, carries the chain on into the list instead.
               b.noteEmailRecipients(wire::ListBuilder<QString>{"a@b.test"}).hasNoteEmailRecipients(true);
             }),
             "account_id account_name has_account_name account_master_id has_account_master_id "
             "note_email_recipients has_note_email_recipients"),
      sample(make<AccountCreateResult>([](auto& b) {
               // Nested members are set from builders, so the finished sample records are turned
               // back into builders with toBuilder() before they are handed over.
               b.account(account().toBuilder()).divisionAccountConfig(divisionAccountConfig().toBuilder());
               b.success(true).message("created");
             }),
             "account division_account_config" + kOutcome),
      sample(make<AccountUpdateResult>([](auto& b) { b.account(account().toBuilder()).success(true); }),
             "account" + kOutcome),
      sample(division(),
             "division_id division_name default_identifier_method lot_grid_config default_lot_pad_length "
             "status_overdue_days enable_email_note_self" +
                 kAudit + " is_user_assigned"),
      sample(make<DivisionUpdate>([](auto& b) {
               b.divisionId(21).divisionName("C").hasDivisionName(true).defaultIdentifierMethod(
                   IdentifierMethod::manual);
               // The flags for the identifier method and the e-mail setting are set apart from
               // their values. The e-mail setting differs from its neighbours when absent: the
               // object cases below show it written as null, where the other absent values of this
               // type are left out.
               b.hasDefaultIdentifierMethod(true).enableEmailNoteSelf(true).hasEnableEmailNoteSelf(true);
               b.lotGridConfig(lotGridConfig().toBuilder()).hasLotGridConfig(true);
             }),
             "division_id division_name has_division_name default_identifier_method has_default_identifier_method "
             "enable_email_note_self has_enable_email_note_self lot_grid_config has_lot_grid_config"),
      sample(divisionAccountConfig(),
             "division_account_config_id division_id account_id division_account_name external_id" + kAudit),
      sample(divisionMarket(), "division_market_id division_id market_id" + kAudit),
      sample(market(), "market_id market_name" + kAudit + " is_user_assigned"),
      sample(make<DivisionResult>([](auto& b) { b.division(division().toBuilder()).success(true); }),
             "division" + kOutcome),
      sample(make<DivisionAccountConfigResult>(
                 [](auto& b) { b.divisionAccountConfig(divisionAccountConfig().toBuilder()).success(true); }),
             "division_account_config" + kOutcome),
      sample(make<DivisionMarketResult>([](auto& b) { b.divisionMarket(divisionMarket().toBuilder()).success(true); }),
             "division_market" + kOutcome),
      sample(make<MarketResult>([](auto& b) { b.market(market().toBuilder()).success(false).message("taken"); }),
             "market" + kOutcome),
      sample(lotGridConfig(), "columns"),
      sample(lotGridConfig().columns()[2], "key is_enabled is_visible"),
      sample(community(),
             "community_id market_id community_name community_street1 community_street2 community_city "
             "community_state community_zip product_types accent_color" +
                 kAudit),
      sample(communityAlias(), "community_alias_id market_id community_id alias_name alias_tag" + kAudit),
      sample(communityAccount(), "community_account_id community_id account_id" + kAudit),
      sample(
          make<CommunityCreate>([](auto& b) { b.marketId(13).communityName("Mueller").accountIds().add(11).add(14); }),
          "market_id community_name account_ids"),
      sample(make<CommunityUpdate>([](auto& b) {
               b.communityId(41).marketId(13).hasMarketId(true).communityName("M").hasCommunityName(true);
               b.communityStreet1("s1").hasCommunityStreet1(true).communityStreet2("s2").hasCommunityStreet2(true);
               b.communityCity("c").hasCommunityCity(true).communityState("s").hasCommunityState(true);
               // The flag is set before the list is opened because productTypes() moves the chain
               // on to the nested list builder. In the key string product_types still comes ahead
               // of has_product_types.
               b.communityZip("z").hasCommunityZip(true).hasProductTypes(true).productTypes().add(ProductType::tile);
             }),
             "community_id market_id has_market_id community_name has_community_name community_street1 "
             "has_community_street1 community_street2 has_community_street2 community_city has_community_city "
             "community_state has_community_state community_zip has_community_zip product_types has_product_types"),
      sample(make<CommunityCreateResult>([](auto& b) {
               b.community(community().toBuilder()).alias(communityAlias().toBuilder()).success(true);
               // The two accounts are given different ids, 43 and 45, so a reader that repeated
               // one entry or dropped the other would not give back an equal value.
               b.communityAccounts().add(communityAccount(43)).add(communityAccount(45));
             }),
             "community alias community_accounts" + kOutcome),
      sample(make<CommunityUpdateResult>([](auto& b) { b.community(community().toBuilder()).success(true); }),
             "community" + kOutcome),
      sample(make<CommunityAliasResult>([](auto& b) { b.communityAlias(communityAlias().toBuilder()).success(true); }),
             "community_alias" + kOutcome),
      sample(make<CommunityAccountResult>(
                 [](auto& b) { b.communityAccount(communityAccount().toBuilder()).success(true); }),
             "community_account" + kOutcome),
      sample(communityAssignment(),
             "community_assignment_id assignment_role assignment_type community_id assigned_entity_id" + kAudit),
      sample(make<CommunityAssignmentResult>(
                 [](auto& b) { b.communityAssignment(communityAssignment().toBuilder()).success(true); }),
             "community_assignment" + kOutcome),
      sample(make<AssignmentSearchResult>(
                 [](auto& b) { b.assignedEntityId(51).assignmentType(AssignmentType::user).name("Ana Núñez"); }),
             "assigned_entity_id assignment_type name"),
      sample(make<CrawlerCommunity>([](auto& b) {
               b.crawlerCommunityId(81).builderName("Brookline").communityName("Mueller East");
               b.marketChoices().add("Austin").add("Round Rock");
               // audited() returns the builder it was given, which lets status() be chained after
               // it. In the written form status still comes before the audit members, as the key
               // string shows.
               audited(b).status(CrawlerCommunityStatus::aliased);
             }),
             "crawler_community_id builder_name community_name market_choices status" + kAudit),
      sample(user(), "user_id user_type username email first_name last_name is_enabled"),
      sample(make<LoginResponse>([](auto& b) { b.user(user().toBuilder()).token("tok-123"); }), "user token"),
      sample(make<RegistrationRequest>(
                 [](auto& b) { b.email("ana@veltrix.test").firstName("Ana").lastName("Núñez").password("s3cret!"); }),
             "email last_name first_name password"),
      sample(make<RegistrationRequestResults>([](auto& b) { b.success(true).message("check mail").statusKey("k-1"); }),
             "success message status_key"),
      sample(adUser("bo.li"), "username first_name last_name email"),
      sample(make<UserAdSearchResults>([](auto& b) {
               b.results().add(adUser("bo.li")).add(adUser("al.li"));
               // This needs a statement of its own, since the chain above ends on the nested list
               // builder and success belongs to the outer one. The message is left unset but still
               // shows up among the expected keys, because it defaults to empty text.
               b.success(true);
             }),
             "results" + kOutcome),
      sample(make<UserCheckResponse>([](auto& b) { b.needsMfa(true); }), "needs_mfa"),
      sample(make<UserResult>([](auto& b) { b.user(user().toBuilder()).success(true); }), "user" + kOutcome),
      sample(userConfig(), "user divisions markets roles"),
      sample(userConfigDivision(),
             "division_id division_name default_identifier_method lot_grid_config default_lot_pad_length "
             "status_overdue_days enable_email_note_self" +
                 kAudit + " is_user_assigned user_division_id querying_user_removable"),
      sample(userConfigMarket(),
             "market_id market_name" + kAudit + " is_user_assigned user_market_id querying_user_removable"),
      sample(make<UserConfigUpdate>([](auto& b) {
               // The pair of isEnabled(false) and hasIsEnabled(true) is a request to switch the
               // user off. Only the flag sets that apart from a request that leaves the setting
               // alone, so a false value has to survive the round trip.
               b.userId(51).email("new@veltrix.test").hasEmail(true).isEnabled(false).hasIsEnabled(true);
               // Each of the six lists is opened in a separate statement because its accessor
               // leads into the nested list builder. None of them has a has_ flag; a list left out
               // of the input is read as empty and written as [], as the object cases show.
               b.addDivisionIds().add(21);
               b.removeDivisionIds().add(22);
               b.addMarketIds().add(13);
               b.removeMarketIds().add(14).add(15);
               b.addRoles().add(UserRole::field);
               b.removeRoles().add(UserRole::globalAdmin);
             }),
             "user_id email has_email is_enabled has_is_enabled add_division_ids remove_division_ids add_market_ids "
             "remove_market_ids add_roles remove_roles"),
      sample(make<UserConfigUpdateResult>([](auto& b) { b.userConfig(userConfig().toBuilder()).success(true); }),
             "user_config" + kOutcome),
      sample(make<UserDivision>([](auto& b) { audited(b.userDivisionId(71).userId(51).divisionId(21)); }),
             "user_division_id user_id division_id" + kAudit),
      sample(make<UserMarket>([](auto& b) { audited(b.userMarketId(72).userId(51).marketId(13)); }),
             "user_market_id user_id market_id" + kAudit),
      sample(team(), "team_id division_id market_id team_name" + kAudit),
      sample(make<TeamResult>([](auto& b) { b.team(team().toBuilder()).success(true); }), "team" + kOutcome),
      sample(make<TeamStats>([](auto& b) { b.teamId(61).userCount(3).communityAssignmentCount(0); }),
             "team_id user_count community_assignment_count"),
      sample(teamUser(), "team_user_id team_id user_id assignment_role" + kAudit),
      sample(make<TeamUserResult>([](auto& b) { b.teamUser(teamUser().toBuilder()).success(true); }),
             "team_user" + kOutcome),
      sample(make<TeamUserSearchResults>([](auto& b) {
               b.users().add(user(51)).add(user(52));
               // The message is set here, while several other envelopes leave it at its default,
               // so the samples together cover both an explicit and an empty message.
               b.success(true).message("ok");
             }),
             "users" + kOutcome),
  };
}

// Goes through the samples once, checking the values through the closures and the key order
// through the object form. Both checks depend on the table being complete, so the test also guards
// the table itself.
TEST(OrganisationModels, EveryTypeRoundTripsWithItsKeysInDeclarationOrder) {
  const auto all = samples();
  std::set<std::string> types;
  for (const Sample& s : all) {
    // The assertions sit in a shared template reached through a std::function, so a failure's file
    // and line don't tell which model was being tested. The trace adds the wire name to the
    // message.
    SCOPED_TRACE(s.type);
    // insert() returns false in second when the name is already there, so a type sampled twice, or
    // two types that share a wire name, fails here.
    EXPECT_TRUE(types.insert(s.type).second);
    s.expectSound();
    EXPECT_EQ(joined(keysOf(s.object())), s.keys);
  }
  // Stops a sample from being dropped unnoticed. A new model needs its own entry in samples() and
  // this number raised by one; the enums are not counted, as they have no sample.
  EXPECT_EQ(types.size(), 51u);
}

// Both registries have to know the 51 sampled records and the five enums added below, and each
// serializer has to be found by name as well as by type.
TEST(OrganisationModels, RegistriesKnowEveryTypeByWireNameAndByType) {
  std::set<std::string> names;
  for (const Sample& s : samples()) names.insert(s.type);
  // Enums are listed by hand because they can't go through sample(), which needs a wireName member
  // and a builder on the type.
  for (const char* e : {"AssignmentRole", "AssignmentType", "CrawlerCommunityStatus", "UserRole", "UserType"}) {
    names.insert(e);
  }
  // serializers() reads and writes the list form, where keys and values alternate in one array;
  // standardSerializers() handles the object form. A type registered in only one of them would
  // fail in the other pass of this loop.
  for (const SerializerRegistry* r : {&serializers(), &standardSerializers()}) {
    for (const std::string& name : names) {
      const wire::Serializer* s = r->find(name);
      // This has to be fatal because the pointer is dereferenced right below. It ends the whole
      // test at the first unknown name, which the message prints.
      ASSERT_NE(s, nullptr) << name;
      EXPECT_EQ(s->wireName(), name);
      // Pointers are compared, not names: the lookup by type must lead to the very same serializer
      // object as the lookup by name.
      EXPECT_EQ(r->find(s->type()), s) << name;
    }
    // Checks the templated lookup as well. For the enum it must return the one object that
    // wire::enumSerializer hands out, hence the comparison of addresses; for the record below, the
    // wire name is enough.
    EXPECT_EQ(r->find<UserRole>(), &wire::enumSerializer<UserRole>());
    EXPECT_EQ(r->find<LotGridConfig>()->wireName(), "LotGridConfig");
  }
}

// Reading in the object form, then writing back in the object form.
struct ObjectCase {
  // The wire name under which the registries look up the serializer. It may occur in several
  // cases, as LotGridConfig does.
  const char* type;
  // The input may be looser than what is written back: members left out, null, unknown or in
  // another order, and enums given by name instead of by number.
  const char* in;
  // The exact text expected, compared character by character. Members stand in declaration order,
  // and timestamps gain milliseconds: "2024-01-01T00:00:00Z" comes back as
  // "2024-01-01T00:00:00.000Z".
  const char* out;
};

TEST(OrganisationModels, ObjectFormKeepsDefaultsFlagsAndAlwaysWrittenMembers) {
  // Most differences between input and output are a default filled in or a key dropped. The
  // Account case shows both: the null account_master_id and the unknown "surprise" vanish, and
  // note_email_recipients appears as []. Enum names turn into numbers, so the identifier method
  // "address" is written as 1 and the role "office" as 4.
  const ObjectCase cases[] = {
      // Envelopes: the entity stays absent, the message defaults, nulls count as missing.
      {"AccountCreateResult", R"({"success":false})", R"({"success":false,"message":""})"},
      {"AccountUpdateResult", R"({"success":true,"message":null,"account":null})", R"({"success":true,"message":""})"},
      {"DivisionResult", R"({"message":null,"success":false})", R"({"success":false,"message":""})"},
      {"MarketResult", R"({"success":false})", R"({"success":false,"message":""})"},
      {"CommunityAssignmentResult", R"({"success":false})", R"({"success":false,"message":""})"},
      {"TeamResult", R"({"success":false})", R"({"success":false,"message":""})"},
      {"UserResult", R"({"success":false})", R"({"success":false,"message":""})"},
      {"UserConfigUpdateResult", R"({"success":false,"user_config":null})", R"({"success":false,"message":""})"},
      {"CommunityCreateResult", R"({"success":true})", R"({"community_accounts":[],"success":true,"message":""})"},
      {"UserAdSearchResults", R"({"success":true})", R"({"results":[],"success":true,"message":""})"},
      {"TeamUserSearchResults", R"({"success":true,"users":null})", R"({"users":[],"success":true,"message":""})"},
      {"RegistrationRequestResults", R"({"success":false,"status_key":null})", R"({"success":false,"message":""})"},
      // The alias of this envelope stands under its own key only.
      {"CommunityAliasResult", R"({"alias":{"community_alias_id":1},"success":true})",
       R"({"success":true,"message":""})"},
      // Update requests: a null value stays absent, a null flag keeps false.
      {"AccountUpdate", R"({"account_id":5,"account_name":null,"has_account_name":null})",
       R"({"account_id":5,"has_account_name":false,"has_account_master_id":false,"has_note_email_recipients":false})"},
      {"DivisionUpdate", R"({"division_id":3,"enable_email_note_self":null})",
       R"({"division_id":3,"has_division_name":false,"has_default_identifier_method":false,)"
       R"("enable_email_note_self":null,"has_enable_email_note_self":false,"has_lot_grid_config":false})"},
      {"UserConfigUpdate", R"({"user_id":9,"is_enabled":null,"has_email":true,"email":"x@y.test"})",
       R"({"user_id":9,"email":"x@y.test","has_email":true,"has_is_enabled":false,"add_division_ids":[],)"
       R"("remove_division_ids":[],"add_market_ids":[],"remove_market_ids":[],"add_roles":[],"remove_roles":[]})"},
      {"CommunityCreate", R"({"community_name":"M","market_id":1})",
       R"({"market_id":1,"community_name":"M","account_ids":[]})"},
      // Lists and nested records that are never absent.
      {"LotGridConfig", "{}", R"({"columns":[]})"},
      {"LotGridConfig", R"({"columns":null})", R"({"columns":[]})"},
      {"LotGridColumnConfig", R"({"key":"order_entry","is_visible":false,"width":120})",
       R"({"key":"order_entry","is_enabled":true,"is_visible":false})"},
      {"LotGridColumnConfig", R"({"is_enabled":null,"key":"lot_complete"})",
       R"({"key":"lot_complete","is_enabled":true,"is_visible":true})"},
      {"CrawlerCommunity",
       R"({"crawler_community_id":1,"builder_name":"B","community_name":"C","status":3,"created_at":"2024-01-01T00:00:00Z",)"
       R"("created_by":1,"updated_at":"2024-01-01T00:00:00Z","updated_by":2})",
       R"({"crawler_community_id":1,"builder_name":"B","community_name":"C","market_choices":[],"status":3,)"
       R"("created_at":"2024-01-01T00:00:00.000Z","created_by":1,"updated_at":"2024-01-01T00:00:00.000Z","updated_by":2})"},
      {"Account",
       R"({"account_id":1,"account_master_id":null,"market_id":2,"account_name":"A","created_at":"2024-01-01T00:00:00Z",)"
       R"("created_by":1,"updated_at":"2024-01-01T00:00:00Z","updated_by":2,"surprise":[1]})",
       R"({"account_id":1,"market_id":2,"account_name":"A","note_email_recipients":[],)"
       R"("created_at":"2024-01-01T00:00:00.000Z","created_by":1,"updated_at":"2024-01-01T00:00:00.000Z","updated_by":2})"},
      {"Market",
       R"({"market_id":1,"market_name":"M","created_at":"2024-01-01T00:00:00Z","created_by":1,)"
       R"("updated_at":"2024-01-01T00:00:00Z","updated_by":2,"is_user_assigned":null})",
       R"({"market_id":1,"market_name":"M","created_at":"2024-01-01T00:00:00.000Z","created_by":1,)"
       R"("updated_at":"2024-01-01T00:00:00.000Z","updated_by":2,"is_user_assigned":false})"},
      {"Division",
       R"({"division_id":1,"division_name":"D","default_identifier_method":"address","lot_grid_config":null,)"
       R"("default_lot_pad_length":3,"status_overdue_days":0,"enable_email_note_self":false,)"
       R"("created_at":"2024-01-01T00:00:00Z","created_by":1,"updated_at":"2024-01-01T00:00:00Z","updated_by":2})",
       R"({"division_id":1,"division_name":"D","default_identifier_method":1,"lot_grid_config":{"columns":[]},)"
       R"("default_lot_pad_length":3,"status_overdue_days":0,"enable_email_note_self":false,)"
       R"("created_at":"2024-01-01T00:00:00.000Z","created_by":1,"updated_at":"2024-01-01T00:00:00.000Z",)"
       R"("updated_by":2,"is_user_assigned":false})"},
      {"Community",
       R"({"community_id":1,"market_id":2,"community_name":"C","community_zip":null,"created_at":"2024-01-01T00:00:00Z",)"
       R"("created_by":1,"updated_at":"2024-01-01T00:00:00Z","updated_by":2})",
       R"({"community_id":1,"market_id":2,"community_name":"C","product_types":[],)"
       R"("created_at":"2024-01-01T00:00:00.000Z","created_by":1,"updated_at":"2024-01-01T00:00:00.000Z","updated_by":2})"},
      {"UserConfigDivision",
       R"({"division_id":1,"division_name":"D","default_identifier_method":0,"default_lot_pad_length":3,)"
       R"("status_overdue_days":14,"enable_email_note_self":true,"created_at":"2024-01-01T00:00:00Z","created_by":1,)"
       R"("updated_at":"2024-01-01T00:00:00Z","updated_by":2,"user_division_id":null,"querying_user_removable":true})",
       R"({"division_id":1,"division_name":"D","default_identifier_method":0,"lot_grid_config":{"columns":[]},)"
       R"("default_lot_pad_length":3,"status_overdue_days":14,"enable_email_note_self":true,)"
       R"("created_at":"2024-01-01T00:00:00.000Z","created_by":1,"updated_at":"2024-01-01T00:00:00.000Z",)"
       R"("updated_by":2,"is_user_assigned":false,"querying_user_removable":true})"},
      {"UserConfig",
       R"({"user":{"user_id":1,"user_type":3,"username":"u","email":"e","first_name":"f","last_name":"l",)"
       R"("is_enabled":false},"roles":[1,"office"]})",
       R"({"user":{"user_id":1,"user_type":3,"username":"u","email":"e","first_name":"f","last_name":"l",)"
       R"("is_enabled":false},"divisions":[],"markets":[],"roles":[1,4]})"},
      {"TeamStats", R"({"team_id":7,"user_count":0,"community_assignment_count":2})",
       R"({"team_id":7,"user_count":0,"community_assignment_count":2})"},
      // A repeated key takes its last value.
      {"UserCheckResponse", R"({"needs_mfa":true,"needs_mfa":false})", R"({"needs_mfa":false})"},
  };
  for (const ObjectCase& c : cases) {
    // The input is part of the trace because the type alone would not tell apart two cases of the
    // same type.
    SCOPED_TRACE(std::string(c.type) + " " + c.in);
    // The value stays in a std::any, since the loop knows its type only by wire name. That is why
    // the checks below compare texts and not values.
    const std::any value = standardSerializers().fromText(c.type, c.in);
    EXPECT_EQ(standardSerializers().toText(c.type, value), c.out);
    // The list form of the same value reads back to it.
    const std::string list = serializers().toText(c.type, value);
    // Writes, reads and writes again, then compares the two texts, because a std::any has no
    // equality of its own. It also shows that a value filled with defaults from a sparse object
    // can be read in the list form.
    EXPECT_EQ(serializers().toText(c.type, serializers().fromText(c.type, list)), list);
  }
}

// In the list form a null fails every member that is neither optional nor
// always written; optional ones skip it.
struct ListCase {
  const char* type;
  const char* in;
  // Which of the two meanings applies depends on fails. The error is matched only in part, so the
  // cause that follows the type name is not pinned down here.
  const char* outOrError;  // the written list form, or a part of the error
  bool fails;
};

// The two AccountUpdate cases show the rule side by side: a null for has_account_name fails the
// read, while a null for the optional account_name is skipped and leaves no trace in the output.
// The object form is more lenient, reading the same null flag as false.
TEST(OrganisationModels, ListFormTakesNullOnlyWhereAMemberMayBeAbsent) {
  const ListCase cases[] = {
      {"AccountUpdate", R"(["account_id",5,"has_account_name",null])",
       "Deserializing to 'AccountUpdate' failed due to: ", true},
      {"AccountUpdate", R"(["account_id",5,"account_name",null])",
       R"(["account_id",5,"has_account_name",false,"has_account_master_id",false,"has_note_email_recipients",false])",
       false},
      {"AccountUpdateResult", R"(["success",true,"message",null])", "Deserializing to 'AccountUpdateResult' failed",
       true},
      {"DivisionResult", R"(["success",true,"message",null])", "Deserializing to 'DivisionResult' failed", true},
      {"DivisionUpdate", R"(["division_id",3,"enable_email_note_self",null])",
       R"(["division_id",3,"has_division_name",false,"has_default_identifier_method",false,)"
       R"("enable_email_note_self",null,"has_enable_email_note_self",false,"has_lot_grid_config",false])",
       false},
      {"LotGridConfig", R"(["columns",null])", "Deserializing to 'LotGridConfig' failed", true},
      {"LotGridColumnConfig", R"(["key","hvac","is_enabled",null])", "Deserializing to 'LotGridColumnConfig' failed",
       true},
      {"TeamUserSearchResults", R"(["users",null,"success",true])", "Deserializing to 'TeamUserSearchResults' failed",
       true},
      {"TeamResult", R"(["success",true,"message",null])", "Deserializing to 'TeamResult' failed", true},
      {"RegistrationRequestResults", R"(["success",true,"status_key",null])", R"(["success",true,"message",""])",
       false},
      {"UserConfigMarket",
       R"(["market_id",1,"market_name","M","created_at","2024-01-01T00:00:00Z","created_by",1,)"
       R"("updated_at","2024-01-01T00:00:00Z","updated_by",2,"user_market_id",null,"querying_user_removable",false])",
       R"(["market_id",1,"market_name","M","created_at","2024-01-01T00:00:00.000Z","created_by",1,)"
       R"("updated_at","2024-01-01T00:00:00.000Z","updated_by",2,"is_user_assigned",false,"querying_user_removable",false])",
       false},
      {"Market",
       R"(["market_id",1,"market_name","M","created_at","2024-01-01T00:00:00Z","created_by",1,)"
       R"("updated_at","2024-01-01T00:00:00Z","updated_by",2,"is_user_assigned",null])",
       "Deserializing to 'Market' failed", true},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.in);
    try {
      // Reading and writing share one try block, but only a DeserializationError is caught. An
      // exception of another type would leave the loop and fail the test.
      const std::string out = serializers().toText(c.type, serializers().fromText(c.type, c.in));
      // Reached only when nothing was thrown, so a case marked as failing is reported here
      // together with the text that it wrongly produced.
      EXPECT_FALSE(c.fails) << out;
      // Skipped for cases that should have failed, because outOrError then holds part of an error
      // message and comparing it with the output would only add a second, misleading failure.
      if (!c.fails) EXPECT_EQ(out, c.outOrError);
    } catch (const wire::DeserializationError& e) {
      // An error in a case that should succeed is reported with its full text, which names the
      // type and the cause.
      EXPECT_TRUE(c.fails) << e.what();
      EXPECT_THAT(e.what(), HasSubstr(c.outOrError));
    }
  }
}

struct FailCase {
  const char* type;
  // A std::string, unlike the inputs of the other case tables, because one LoginResponse input is
  // put together at run time from kUser.
  std::string in;
  // Compared in full, so the wording, the nesting of the causes and the member named as missing
  // all count. Missing members are named as in the code, such as accountName, while the input uses
  // the wire key account_name.
  std::string error;  // the whole text of the read error
};

// Wraps a cause the way a failed read does, and can be nested for records inside records. With
// type LoginResponse and reading("User", cause) as its cause, it gives "Deserializing to
// 'LoginResponse' failed due to: Deserializing to 'User' failed due to: " followed by the inner
// cause.
std::string reading(const char* type, const std::string& cause) {
  return std::string("Deserializing to '") + type + "' failed due to: " + cause;
}

// Several inputs lack more than one member on purpose, so that only the right order gives the
// expected text. The User case has neither email nor first_name and must name email; the Account
// case also lacks its audit members but must name accountName.
TEST(OrganisationModels, ReadsFailOnTheFirstMissingMemberInDeclarationOrder) {
  // A complete user, so that the LoginResponse case using it gets past the nested record and fails
  // on the missing token instead.
  const char* kUser =
      R"({"user_id":1,"user_type":1,"username":"u","email":"e","first_name":"f","last_name":"l","is_enabled":true})";
  // The last case separates optional from required nested records: a null community_account is
  // accepted and the error names success, whereas a LoginResponse without its user fails on the
  // user itself.
  const FailCase cases[] = {
      {"Account", R"({"account_id":1,"market_id":2})", reading("Account", missing("Account", "accountName"))},
      {"Division", R"({"division_id":1,"default_identifier_method":0})",
       reading("Division", missing("Division", "divisionName"))},
      {"CommunityAlias", R"({"community_alias_id":1,"market_id":2,"community_id":3})",
       reading("CommunityAlias", missing("CommunityAlias", "aliasName"))},
      {"CommunityAssignment", R"({"community_assignment_id":1,"assignment_role":0})",
       reading("CommunityAssignment", missing("CommunityAssignment", "assignmentType"))},
      {"LotGridColumnConfig", R"({"is_enabled":true})",
       reading("LotGridColumnConfig", missing("LotGridColumnConfig", "key"))},
      {"User", R"({"user_id":1,"user_type":1,"username":"u","last_name":"l","is_enabled":true})",
       reading("User", missing("User", "email"))},
      {"Team", R"({"team_id":1,"division_id":2,"team_name":"T"})", reading("Team", missing("Team", "marketId"))},
      {"UserConfigDivision", R"({"division_id":1})",
       reading("UserConfigDivision", missing("UserConfigDivision", "divisionName"))},
      {"UserDivision",
       R"({"user_division_id":1,"user_id":2,"division_id":3,"created_at":"2024-01-01T00:00:00Z",)"
       R"("created_by":1,"updated_at":"2024-01-01T00:00:00Z"})",
       reading("UserDivision", missing("UserDivision", "updatedBy"))},
      // A missing nested record is built from an empty builder, whose own
      // first missing member the nested-field error carries.
      {"LoginResponse", R"({"token":"t"})",
       reading("LoginResponse", nested("LoginResponse", "user", missing("User", "userId")))},
      {"UserConfig", R"({"roles":[]})", reading("UserConfig", nested("UserConfig", "user", missing("User", "userId")))},
      // A nested record that fails while it is read fails with its own read error.
      {"LoginResponse", R"({"user":{"user_id":1,"user_type":1},"token":"t"})",
       reading("LoginResponse", reading("User", missing("User", "username")))},
      {"LoginResponse", std::string(R"({"user":)") + kUser + "}",
       reading("LoginResponse", missing("LoginResponse", "token"))},
      {"DivisionResult", R"({"division":{"division_id":1},"success":true})",
       reading("DivisionResult", reading("Division", missing("Division", "divisionName")))},
      {"UserAdSearchResults", R"({"results":[{"username":"u","first_name":"f","last_name":"l"}],"success":true})",
       reading("UserAdSearchResults", reading("UserAdSearchResult", missing("UserAdSearchResult", "email")))},
      {"TeamUserSearchResults", R"({"users":[{"user_id":1}],"success":true})",
       reading("TeamUserSearchResults", reading("User", missing("User", "userType")))},
      {"CommunityAccountResult", R"({"community_account":null})",
       reading("CommunityAccountResult", missing("CommunityAccountResult", "success"))},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.in);
    try {
      // The result is dropped because the call is expected to throw. Only the object form is read
      // here.
      standardSerializers().fromText(c.type, c.in);
      // Reached only if the read went through. The failure is not fatal, so the remaining cases
      // still run, and the trace tells which input was accepted.
      ADD_FAILURE() << "read";
    } catch (const wire::DeserializationError& e) {
      // what() returns a C string, but the other side is a std::string, so the contents are
      // compared and not the pointers.
      EXPECT_EQ(e.what(), c.error);
    }
  }
}

}  // namespace
}  // namespace veltrix
