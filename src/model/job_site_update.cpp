/*
 * Implements the lot update record and the functions that combine updates with each other or with
 * a creation. The field list is expanded a second time into a table of members, from which flags
 * and values are paired by key. Merging, subtracting and testing updates all walk those pairs, so
 * they agree on what counts as flagged. Folding an update into a creation uses two hand-kept
 * member lists instead. Inputs are never changed; each combining function fills a builder and
 * returns a new record.
 */
#include "model/job_site_update.h"
#include "model/job_site_update_merge.h"

#include "model/wire_impl.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(JobSiteUpdate, VELTRIX_JOB_SITE_UPDATE)

namespace {

// One member of the declaration: its key, its value as a flag (for bool
// members) and the copy of it from an update into a builder.
struct UpdateMember {
  std::string_view key;
  bool (*isSet)(const JobSiteUpdate& update);
  void (*copy)(const JobSiteUpdate& from, JobSiteUpdateBuilder& to);
};

// Lets one table hold members of every type: a member that is not bool reports false, whatever it
// holds.
template <typename Type, typename Getter>
bool flagValue(const Getter& value) {
  if constexpr (std::is_same_v<Type, bool>) {
    // A getter may return a plain bool or an optional one; an absent optional counts as false.
    if constexpr (requires { value.value_or(false); }) return value.value_or(false);
    else return value;
  } else {
    return false;
  }
}

// The lambdas capture nothing, so they convert to the plain function pointers of UpdateMember.
#define VELTRIX_UPDATE_MEMBER_(m, key, Type, presence, def)                                                            \
  UpdateMember{key, [](const JobSiteUpdate& u) { return flagValue<Type>(u.m()); },                                     \
               [](const JobSiteUpdate& from, JobSiteUpdateBuilder& to) { to.m(from.m()); }},
const UpdateMember kMembers[] = {VELTRIX_JOB_SITE_UPDATE(VELTRIX_UPDATE_MEMBER_)};
#undef VELTRIX_UPDATE_MEMBER_

// Both pointers refer into kMembers, which lives as long as the program, so they stay valid.
struct FlaggedPair {
  const UpdateMember* flag;
  const UpdateMember* value;
};

// Built on the first call and then shared; initialisation of a local static is thread-safe.
const std::vector<FlaggedPair>& flaggedPairs() {
  static const std::vector<FlaggedPair> pairs = [] {
    constexpr std::string_view kFlagPrefix = "has_";
    std::vector<FlaggedPair> out;
    for (const auto& flag : kMembers) {
      if (!flag.key.starts_with(kFlagPrefix)) continue;
      for (const auto& value : kMembers) {
        // Dropping the four characters of "has_" turns "has_lot" into "lot", which finds that
        // member. A flag whose remainder matches no key forms no pair, and the merge functions
        // then ignore it.
        if (value.key == flag.key.substr(kFlagPrefix.size())) out.push_back({&flag, &value});
      }
    }
    return out;
  }();
  return pairs;
}

}  // namespace

JobSiteUpdate copyWithSetFields(const JobSiteUpdate& earlier, const JobSiteUpdate& later) {
  JobSiteUpdateBuilder merged = earlier.toBuilder();
  for (const auto& [flag, value] : flaggedPairs()) {
    if (!flag->isSet(later)) continue;
    flag->copy(later, merged);
    // The value is copied even when absent: if earlier sets lot to "12" and later flags lot
    // without a value, the result has the flag true and no lot.
    value->copy(later, merged);
  }
  return merged.build();
}

JobSiteUpdate withoutSetFields(const JobSiteUpdate& earlier, const JobSiteUpdate& later) {
  JobSiteUpdateBuilder remaining = earlier.toBuilder();
  // Supplies the unflagged defaults to copy from; the id is filled in because the record requires
  // it.
  const JobSiteUpdate blank = JobSiteUpdateBuilder().jobSiteIdExternal(earlier.jobSiteIdExternal()).build();
  for (const auto& [flag, value] : flaggedPairs()) {
    if (!flag->isSet(later)) continue;
    // If earlier flags lot and block and later flags lot, only block stays flagged.
    flag->copy(blank, remaining);
    value->copy(blank, remaining);
  }
  return remaining.build();
}

bool setsAnyField(const JobSiteUpdate& update) {
  return std::ranges::any_of(flaggedPairs(), [&update](const FlaggedPair& pair) { return pair.flag->isSet(update); });
}

// The members a creation shares with an update, with the update's flag:
// first those a creation may leave out, then those it must hold.
#define VELTRIX_CREATE_OPTIONAL_MEMBERS(X)                                                                             \
  X(identifier, hasIdentifier)                                                                                         \
  X(lot, hasLot)                                                                                                       \
  X(block, hasBlock)                                                                                                   \
  X(jobAddress, hasJobAddress)                                                                                         \
  X(jobCity, hasJobCity)                                                                                               \
  X(jobState, hasJobState)                                                                                             \
  X(jobZip, hasJobZip)                                                                                                 \
  X(buyerName, hasBuyerName)
#define VELTRIX_CREATE_REQUIRED_MEMBERS(X)                                                                             \
  X(identifierMethod, hasIdentifierMethod)                                                                             \
  X(accountId, hasAccountId)                                                                                           \
  X(communityId, hasCommunityId)

// Members outside the two lists keep the creation's values, so a newly shared member must be added
// to a list by hand.
JobSiteCreate createWithUpdate(const JobSiteCreate& create, const JobSiteUpdate& update) {
  JobSiteCreateBuilder b = create.toBuilder();
#define VELTRIX_TAKE_OPTIONAL_(m, flag)                                                                                \
  if (update.flag().value_or(false)) b.m(update.m());
// The value check also guards the dereference: a flagged clear of accountId leaves the creation's
// account in place.
#define VELTRIX_TAKE_REQUIRED_(m, flag)                                                                                \
  if (update.flag().value_or(false) && update.m()) b.m(*update.m());
  VELTRIX_CREATE_OPTIONAL_MEMBERS(VELTRIX_TAKE_OPTIONAL_)
  VELTRIX_CREATE_REQUIRED_MEMBERS(VELTRIX_TAKE_REQUIRED_)
#undef VELTRIX_TAKE_OPTIONAL_
#undef VELTRIX_TAKE_REQUIRED_
  return b.build();
}

}  // namespace veltrix
