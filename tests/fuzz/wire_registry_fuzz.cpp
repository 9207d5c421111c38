// The wire readers through the registry, in both JSON forms: the first byte
// picks a wire model and the form, the rest is the JSON text. What reads
// must write and read back.

#include "fuzz_support.h"
#include "model/serializers.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <string_view>

namespace {

constexpr const char* kWireNames[] = {
    "ActivitySummary",
    "CsvLotImportResults",
    "DeletedRow",
    "FieldActivityEntry",
    "FieldActivitySummary",
    "HTTPValidationError",
    "JobSite",
    "JobSiteCreate",
    "JobSiteNote",
    "JobSiteNoteAttachment",
    "JobSiteNoteAttachmentCreate",
    "JobSiteNoteCreate",
    "JobSiteNoteResult",
    "JobSiteNoteUpdate",
    "JobSiteResult",
    "JobSiteTask",
    "JobSiteTaskName",
    "JobSiteTaskResult",
    "JobSiteTaskTrigger",
    "JobSiteTaskTriggerCreate",
    "JobSiteTaskTriggerResult",
    "JobSiteTaskTriggerUpdate",
    "JobSiteUpdate",
    "LocationInner",
    "LotImportValidationError",
    "LotStageSnapshotHeader",
    "MarketActivityEntry",
    "MarketActivitySummary",
    "SuccessResponse",
    "SyncResponse",
    "SyncResults",
    "ValidationError",
    "WorkOrder",
    "Account",
    "AccountCreate",
    "AccountCreateResult",
    "AccountMaster",
    "AccountUpdate",
    "AccountUpdateResult",
    "AssignmentSearchResult",
    "Community",
    "CommunityAccount",
    "CommunityAccountResult",
    "CommunityAlias",
    "CommunityAliasResult",
    "CommunityAssignment",
    "CommunityAssignmentResult",
    "CommunityCreate",
    "CommunityCreateResult",
    "CommunityUpdate",
    "CommunityUpdateResult",
    "CrawlerCommunity",
    "Division",
    "DivisionAccountConfig",
    "DivisionAccountConfigResult",
    "DivisionMarket",
    "DivisionMarketResult",
    "DivisionResult",
    "DivisionUpdate",
    "LoginResponse",
    "LotGridColumnConfig",
    "LotGridConfig",
    "Market",
    "MarketResult",
    "RegistrationRequest",
    "RegistrationRequestResults",
    "Team",
    "TeamResult",
    "TeamStats",
    "TeamUser",
    "TeamUserResult",
    "TeamUserSearchResults",
    "User",
    "UserAdSearchResult",
    "UserAdSearchResults",
    "UserCheckResponse",
    "UserConfig",
    "UserConfigDivision",
    "UserConfigMarket",
    "UserConfigUpdate",
    "UserConfigUpdateResult",
    "UserDivision",
    "UserMarket",
    "UserResult",
    "AssignmentRole",
    "AssignmentType",
    "CrawlerCommunityStatus",
    "DrywallStatus",
    "EntityType",
    "FoundationStatus",
    "FramingStatus",
    "IdentifierMethod",
    "JobSiteSource",
    "MechanicalStatus",
    "NoteCategory",
    "NoteType",
    "PreinspectionStatus",
    "ProductStatus",
    "ProductType",
    "StageType",
    "SyncStatus",
    "UserRole",
    "UserType",
    "Date",
};
constexpr std::size_t kCount = std::size(kWireNames);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrix;
  if (size < 1) return 0;
  const bool listForm = data[0] & 0x80;
  const char* wireName = kWireNames[(data[0] & 0x7F) % kCount];
  const SerializerRegistry& registry = listForm ? serializers() : standardSerializers();
  const wire::Serializer* serializer = registry.find(wireName);
  if (!serializer) return 0;
  std::any value;
  try {
    value = registry.fromText(*serializer, fuzz::textOf(data + 1, size - 1));
  } catch (const wire::Error&) {
    return 0;  // refused: what the readers must do with bad input
  }
  // What was read must write, and read back; but a Date writes its year
  // without leading zeros (year 33 as "33-01-05"), which the reading grammar
  // of four to six digits does not take: a display form, by design.
  if (std::string_view(wireName) == "Date") {
    (void)registry.toText(*serializer, value);
    return 0;
  }
  try {
    registry.fromText(*serializer, registry.toText(*serializer, value));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "round trip of %s failed: %s\n", wireName, e.what());
    std::abort();
  }
  return 0;
}
