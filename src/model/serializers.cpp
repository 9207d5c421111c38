/*
 * Builds one table of serializers and serves both registries from it; they differ only in the form
 * they pass to the wire functions. The first use of either registry fills the table, which is
 * const from then on. A call by wire name resolves the serializer, checks or creates a std::any of
 * its type and ends in the same untyped core as the typed templates in the header. That core first
 * checks that the type is registered, then hands over to the wire functions. A new model therefore
 * needs both its include and its line in makeTable().
 */
#include "model/serializers.h"

#include "model/activity_summary.h"
#include "model/csv_lot_import_results.h"
#include "model/deleted_row.h"
#include "model/drywall_status.h"
#include "model/entity_type.h"
#include "model/field_activity_entry.h"
#include "model/field_activity_summary.h"
#include "model/foundation_status.h"
#include "model/framing_status.h"
#include "model/http_validation_error.h"
#include "model/identifier_method.h"
#include "model/job_site.h"
#include "model/job_site_create.h"
#include "model/job_site_note.h"
#include "model/job_site_note_attachment.h"
#include "model/job_site_note_attachment_create.h"
#include "model/job_site_note_create.h"
#include "model/job_site_note_result.h"
#include "model/job_site_note_update.h"
#include "model/job_site_result.h"
#include "model/job_site_source.h"
#include "model/job_site_task.h"
#include "model/job_site_task_name.h"
#include "model/job_site_task_result.h"
#include "model/job_site_task_trigger.h"
#include "model/job_site_task_trigger_create.h"
#include "model/job_site_task_trigger_result.h"
#include "model/job_site_task_trigger_update.h"
#include "model/job_site_update.h"
#include "model/location_inner.h"
#include "model/lot_import_validation_error.h"
#include "model/lot_stage_snapshot_header.h"
#include "model/market_activity_entry.h"
#include "model/market_activity_summary.h"
#include "model/mechanical_status.h"
#include "model/note_category.h"
#include "model/note_type.h"
#include "model/preinspection_status.h"
#include "model/product_status.h"
#include "model/product_type.h"
#include "model/stage_type.h"
#include "model/success_response.h"
#include "model/sync_response.h"
#include "model/sync_results.h"
#include "model/sync_status.h"
#include "model/validation_error.h"
#include "model/work_order.h"

#include "model/account.h"
#include "model/account_create.h"
#include "model/account_create_result.h"
#include "model/account_master.h"
#include "model/account_update.h"
#include "model/account_update_result.h"
#include "model/assignment_role.h"
#include "model/assignment_search_result.h"
#include "model/assignment_type.h"
#include "model/community.h"
#include "model/community_account.h"
#include "model/community_account_result.h"
#include "model/community_alias.h"
#include "model/community_alias_result.h"
#include "model/community_assignment.h"
#include "model/community_assignment_result.h"
#include "model/community_create.h"
#include "model/community_create_result.h"
#include "model/community_update.h"
#include "model/community_update_result.h"
#include "model/crawler_community.h"
#include "model/crawler_community_status.h"
#include "model/division.h"
#include "model/division_account_config.h"
#include "model/division_account_config_result.h"
#include "model/division_market.h"
#include "model/division_market_result.h"
#include "model/division_result.h"
#include "model/division_update.h"
#include "model/login_response.h"
#include "model/lot_grid_column_config.h"
#include "model/lot_grid_config.h"
#include "model/market.h"
#include "model/market_result.h"
#include "model/registration_request.h"
#include "model/registration_request_results.h"
#include "model/team.h"
#include "model/team_result.h"
#include "model/team_stats.h"
#include "model/team_user.h"
#include "model/team_user_result.h"
#include "model/team_user_search_results.h"
#include "model/user.h"
#include "model/user_ad_search_result.h"
#include "model/user_ad_search_results.h"
#include "model/user_check_response.h"
#include "model/user_config.h"
#include "model/user_config_division.h"
#include "model/user_config_market.h"
#include "model/user_config_update.h"
#include "model/user_config_update_result.h"
#include "model/user_division.h"
#include "model/user_market.h"
#include "model/user_result.h"
#include "model/user_role.h"
#include "model/user_type.h"

#include <nlohmann/json.hpp>

#include <unordered_map>
#include <unordered_set>

namespace veltrix {

// Three indexes over the same serializers: byName and byType answer lookups, known decides which
// types may be read or written. The table holds bare pointers and owns nothing, so a serializer
// and its descriptor must outlive every registry that uses the table.
struct SerializerRegistry::Table {
  std::unordered_map<std::string, const wire::Serializer*> byName;
  std::unordered_map<std::type_index, const wire::Serializer*> byType;
  std::unordered_set<const wire::TypeDesc*> known;

  // A later registration under the same wire name or type replaces the earlier one.
  void add(const wire::Serializer& s) {
    byName[s.wireName()] = &s;
    byType.insert_or_assign(s.type(), &s);
    // Keeps the descriptor's address, so checkKnown() goes by identity: a second descriptor with
    // the same name but another address would count as unknown.
    known.insert(&s.typeDesc());
  }
  template <class T>
  void add() {
    // The branch not taken is discarded at compile time, so an enumeration needs no
    // T::serializer(), which an enum type could not have as a member.
    if constexpr (wire::WireEnum<T>) {
      add(wire::enumSerializer<T>());
    } else {
      add(T::serializer());
    }
  }
  template <class T>
  void addPlain(const char* wireName) {
    // One static per T keeps the address stored by add() valid after this call returns. The name
    // from the first call for a given T sticks, so a later call for the same T with another name
    // would register the first one again.
    static const wire::Serializer s = wire::Serializer::of<T>(wireName);
    add(s);
  }
};

namespace {

// Fills a mutable table and returns it as a pointer to const, so registration ends here. The order
// of the lines matters only if two of them share a wire name or a type, where the last one wins
// the lookup.
std::shared_ptr<const SerializerRegistry::Table> makeTable() {
  auto t = std::make_shared<SerializerRegistry::Table>();
  // Plain kinds.
  t->addPlain<std::int64_t>("int");
  t->addPlain<QString>("String");
  t->addPlain<bool>("bool");
  t->addPlain<nlohmann::ordered_json>("JsonObject");
  t->addPlain<Timestamp>("DateTime");
  t->addPlain<Date>("Date");
  // Wire models, in the order of their wire names.
  t->add<ActivitySummary>();
  t->add<CsvLotImportResults>();
  t->add<DeletedRow>();
  t->add<DrywallStatus>();
  t->add<EntityType>();
  t->add<FieldActivityEntry>();
  t->add<FieldActivitySummary>();
  t->add<FoundationStatus>();
  t->add<FramingStatus>();
  t->add<HTTPValidationError>();
  t->add<IdentifierMethod>();
  t->add<JobSite>();
  t->add<JobSiteCreate>();
  t->add<JobSiteNote>();
  t->add<JobSiteNoteAttachment>();
  t->add<JobSiteNoteAttachmentCreate>();
  t->add<JobSiteNoteCreate>();
  t->add<JobSiteNoteResult>();
  t->add<JobSiteNoteUpdate>();
  t->add<JobSiteResult>();
  t->add<JobSiteSource>();
  t->add<JobSiteTask>();
  t->add<JobSiteTaskName>();
  t->add<JobSiteTaskResult>();
  t->add<JobSiteTaskTrigger>();
  t->add<JobSiteTaskTriggerCreate>();
  t->add<JobSiteTaskTriggerResult>();
  t->add<JobSiteTaskTriggerUpdate>();
  t->add<JobSiteUpdate>();
  t->add<LocationInner>();
  t->add<LotImportValidationError>();
  t->add<LotStageSnapshotHeader>();
  t->add<MarketActivityEntry>();
  t->add<MarketActivitySummary>();
  t->add<MechanicalStatus>();
  t->add<NoteCategory>();
  t->add<NoteType>();
  t->add<PreinspectionStatus>();
  t->add<ProductStatus>();
  t->add<ProductType>();
  t->add<StageType>();
  t->add<SuccessResponse>();
  t->add<SyncResponse>();
  t->add<SyncResults>();
  t->add<SyncStatus>();
  t->add<ValidationError>();
  t->add<WorkOrder>();
  // Organisation, community and user models, in the order of their wire names.
  t->add<Account>();
  t->add<AccountCreate>();
  t->add<AccountCreateResult>();
  t->add<AccountMaster>();
  t->add<AccountUpdate>();
  t->add<AccountUpdateResult>();
  t->add<AssignmentRole>();
  t->add<AssignmentSearchResult>();
  t->add<AssignmentType>();
  t->add<Community>();
  t->add<CommunityAccount>();
  t->add<CommunityAccountResult>();
  t->add<CommunityAlias>();
  t->add<CommunityAliasResult>();
  t->add<CommunityAssignment>();
  t->add<CommunityAssignmentResult>();
  t->add<CommunityCreate>();
  t->add<CommunityCreateResult>();
  t->add<CommunityUpdate>();
  t->add<CommunityUpdateResult>();
  t->add<CrawlerCommunity>();
  t->add<CrawlerCommunityStatus>();
  t->add<Division>();
  t->add<DivisionAccountConfig>();
  t->add<DivisionAccountConfigResult>();
  t->add<DivisionMarket>();
  t->add<DivisionMarketResult>();
  t->add<DivisionResult>();
  t->add<DivisionUpdate>();
  t->add<LoginResponse>();
  t->add<LotGridColumnConfig>();
  t->add<LotGridConfig>();
  t->add<Market>();
  t->add<MarketResult>();
  t->add<RegistrationRequest>();
  t->add<RegistrationRequestResults>();
  t->add<Team>();
  t->add<TeamResult>();
  t->add<TeamStats>();
  t->add<TeamUser>();
  t->add<TeamUserResult>();
  t->add<TeamUserSearchResults>();
  t->add<User>();
  t->add<UserAdSearchResult>();
  t->add<UserAdSearchResults>();
  t->add<UserCheckResponse>();
  t->add<UserConfig>();
  t->add<UserConfigDivision>();
  t->add<UserConfigMarket>();
  t->add<UserConfigUpdate>();
  t->add<UserConfigUpdateResult>();
  t->add<UserDivision>();
  t->add<UserMarket>();
  t->add<UserResult>();
  t->add<UserRole>();
  t->add<UserType>();
  return t;
}

// The function-local static runs makeTable() once, even when several threads make the first call
// together. The plain serializers are constructed during that run, before the static itself is
// complete, so at exit they are destroyed after it.
const std::shared_ptr<const SerializerRegistry::Table>& table() {
  static const std::shared_ptr<const SerializerRegistry::Table> t = makeTable();
  return t;
}

}  // namespace

// The table must not be null, since each lookup dereferences it without a test. The registry takes
// a share in its ownership.
SerializerRegistry::SerializerRegistry(wire::Form form, std::shared_ptr<const Table> table)
    : form_(form), table_(std::move(table)) {}

const wire::Serializer* SerializerRegistry::find(std::string_view wireName) const {
  // The map is keyed by std::string and has no lookup by string_view, hence the temporary copy.
  // The match is exact, including case: "jobsite" does not find "JobSite".
  auto it = table_->byName.find(std::string(wireName));
  return it == table_->byName.end() ? nullptr : it->second;
}

const wire::Serializer* SerializerRegistry::find(std::type_index type) const {
  auto it = table_->byType.find(type);
  return it == table_->byType.end() ? nullptr : it->second;
}

// Turns the null result of find() into an exception, so that the wire-name overloads can use the
// reference without a test of their own.
const wire::Serializer& SerializerRegistry::byName(std::string_view wireName) const {
  const wire::Serializer* s = find(wireName);
  if (!s) throw wire::StateError("No serializer for '" + std::string(wireName) + "'.");
  return *s;
}

// Walks a type down to the records and enumerations it is made of and throws at the first one that
// is not registered. For a list of JobSite it steps from the list to its element, finds that
// descriptor in known and returns. A record is checked by itself; its fields are not visited.
void SerializerRegistry::checkKnown(const wire::TypeDesc& type) const {
  switch (type.kind) {
    case wire::Kind::Record:
    case wire::Kind::Enum:
      if (!table_->known.count(&type)) throw wire::StateError("No serializer for '" + type.name + "'.");
      return;
    case wire::Kind::List:
      checkKnown(*type.element);
      return;
    case wire::Kind::AnyOf:
    case wire::Kind::OneOf:
      // Each alternative must be registered, not just the one a given value holds, so the outcome
      // depends on the type alone.
      for (int i = 0; i < type.choice->count; ++i) checkKnown(*type.choice->alternative(i));
      return;
    // The remaining kinds pass without a lookup; registering a plain kind serves find() and the
    // wire-name calls, not this check.
    default:
      return;
  }
}

// The check runs before the value is touched, so an unregistered type fails without any output
// being produced.
std::string SerializerRegistry::writeText(const wire::TypeDesc& type, const void* value) const {
  checkKnown(type);
  return wire::writeText(type, value, form_);
}

nlohmann::ordered_json SerializerRegistry::writeJson(const wire::TypeDesc& type, const void* value) const {
  checkKnown(type);
  return wire::writeJson(type, value, form_);
}

// `out` must point to a live object of the type that `type` describes; the void pointer carries
// nothing to verify that with. An unregistered type throws before `out` is written.
void SerializerRegistry::readText(const wire::TypeDesc& type, std::string_view text, void* out) const {
  checkKnown(type);
  wire::readText(type, text, out, form_);
}

void SerializerRegistry::readJson(const wire::TypeDesc& type, const nlohmann::ordered_json& json, void* out) const {
  checkKnown(type);
  wire::readJson(type, json, out, form_);
}

namespace {
// Takes the typed object out of the std::any, treating null from valueIn() as a value of another
// type. The pointer leads into `value`, so it must not be kept beyond the caller's std::any.
const void* served(const wire::Serializer& s, const std::any& value) {
  const void* p = s.valueIn(value);
  if (!p) throw wire::StateError("The value is not a '" + s.wireName() + "'.");
  return p;
}
}  // namespace

// The name is resolved first, so an unknown name is reported before the value is looked at.
std::string SerializerRegistry::toText(std::string_view wireName, const std::any& value) const {
  return toText(byName(wireName), value);
}

nlohmann::ordered_json SerializerRegistry::toJson(std::string_view wireName, const std::any& value) const {
  return toJson(byName(wireName), value);
}

std::any SerializerRegistry::fromText(std::string_view wireName, std::string_view text) const {
  return fromText(byName(wireName), text);
}

std::any SerializerRegistry::fromJson(std::string_view wireName, const nlohmann::ordered_json& json) const {
  return fromJson(byName(wireName), json);
}

std::string SerializerRegistry::toText(const wire::Serializer& s, const std::any& value) const {
  // served() is evaluated as an argument, so a value of the wrong type throws before writeText()
  // checks the descriptor.
  return writeText(s.typeDesc(), served(s, value));
}

nlohmann::ordered_json SerializerRegistry::toJson(const wire::Serializer& s, const std::any& value) const {
  return writeJson(s.typeDesc(), served(s, value));
}

std::any SerializerRegistry::fromText(const wire::Serializer& s, std::string_view text) const {
  // The std::any already holds an object of the serializer's type, which the read then fills in
  // place. If the read throws, this local is dropped and the caller receives no half-filled value.
  std::any value = s.makeValue();
  readText(s.typeDesc(), text, s.valueIn(value));
  return value;
}

std::any SerializerRegistry::fromJson(const wire::Serializer& s, const nlohmann::ordered_json& json) const {
  std::any value = s.makeValue();
  readJson(s.typeDesc(), json, s.valueIn(value));
  return value;
}

// Compares the text with its surrounding JSON whitespace removed. For " null\n", first is 1 and
// last is 4, so the 4 characters from 1 are compared and match. Blank or empty text gives npos and
// returns false before substr() is reached, so fromTextNullable() passes it on to the parser. A
// quoted "null" does not match either.
bool SerializerRegistry::isNullText(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  const auto last = text.find_last_not_of(" \t\r\n");
  return first != std::string_view::npos && text.substr(first, last - first + 1) == "null";
}

bool SerializerRegistry::isNull(const nlohmann::ordered_json& json) { return json.is_null(); }

// The registry is built on the first call and lives until exit, so callers may keep the reference.
const SerializerRegistry& serializers() {
  static const SerializerRegistry registry(wire::Form::List, table());
  return registry;
}

const SerializerRegistry& standardSerializers() {
  // Shares the table with serializers(), so a serializer found in one registry also works with the
  // other; only the form of the output and input changes.
  static const SerializerRegistry registry(wire::Form::Object, table());
  return registry;
}

}  // namespace veltrix
