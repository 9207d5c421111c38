/*
 * Runs the searches and the writes behind the assignment dialogs. Hits from the service become
 * suggestions, the picked hit is kept in chosenHit, and its presence decides whether the dialog's
 * action is enabled. Saving and deleting each pair a service call with a matching change to the
 * local database, and hand both to a shared runner along with the dialog's state and a failure
 * text. Saving works from the hit and role that the selection handlers stored, so those have to
 * run first.
 */
#include "modules/community/assignment_section_controller.h"

#include "api/community_api.h"
#include "api/conversions.h"
#include "api/veltrix_api.h"
#include "database/app_db.h"
#include "model/assignment_type.h"
#include "model/community_assignment_result.h"
#include "modules/common/community_common.h"

namespace veltrix {

namespace {
const QString kAssignmentAddFailure = QStringLiteral("Failed to add assignment.");
const QString kAssignmentRemoveFailure = QStringLiteral("Failed to remove assignment from community.");

// The hits as suggestions; a suggestion carries its hit's id and type.
std::vector<Suggestion> assignmentSuggestions(const std::optional<wire::List<AssignmentSearchResult>>& hits) {
  std::vector<Suggestion> found;
  // An answer without data gives the same empty list as a search that matched nothing.
  if (!hits) return found;
  for (const auto& hit : *hits) {
    // The value is a list of two: the entity id first, then the type as an int. Code that reads a
    // picked suggestion back depends on this order.
    found.push_back({hit.name(), QVariantList{QVariant::fromValue<qlonglong>(hit.assignedEntityId()),
                                              static_cast<int>(hit.assignmentType())}});
  }
  return found;
}
}  // namespace

QCoro::Task<std::vector<Suggestion>> AssignmentDialogController::searchAssignmentUser(QString text) {
  auto searching = services_.api.getCommunityApi().searchAssignmentUser(communityId, text);
  const auto answer = co_await std::move(searching);
  co_return assignmentSuggestions(answer.data);
}

QCoro::Task<std::vector<Suggestion>> AssignmentDialogController::searchAssignmentTeam(QString text) {
  auto searching = services_.api.getCommunityApi().searchAssignmentTeam(communityId, text);
  const auto answer = co_await std::move(searching);
  co_return assignmentSuggestions(answer.data);
}

void AssignmentDialogController::onSelectedAssignmentChanged(std::optional<AssignmentSearchResult> hit) {
  chosenHit.set(std::move(hit));
  updateButtonStates();
}

void AssignmentDialogController::onSelectedRoleChanged(AssignmentRole chosen) {
  role = chosen;
  updateButtonStates();
}

// The pick alone decides; the role has a value from the start, so it can't hold the action back.
void AssignmentDialogController::updateButtonStates() { state.enable.set(chosenHit.get().has_value()); }

QCoro::Task<std::vector<db::TeamUserListData>> AssignmentDialogController::getUsersForSelectedTeam() {
  const auto hit = chosenHit.get();
  // The entity id is a team's id only when the hit's type is team, so a picked user, like no pick,
  // returns an empty list without touching the database.
  if (!hit || hit->assignmentType() != AssignmentType::team) co_return std::vector<db::TeamUserListData>{};
  auto reading = services_.db.getTeamUserList(hit->assignedEntityId()).get();
  co_return co_await std::move(reading);
}

QCoro::Task<bool> AssignmentDialogController::saveAssignment() {
  const auto hit = chosenHit.get();
  if (!hit) co_return false;
  const AssignmentType type = hit->assignmentType();
  // A team is sent without a role, whatever the role field holds. With the field still at its
  // initial value, a user goes out as field and a team as none.
  const AssignmentRole sentRole = type == AssignmentType::team ? AssignmentRole::none : role;
  // The ids, type and role are copied into locals before the first suspension, so a selection
  // changed during the save doesn't alter what is sent.
  const std::int64_t community = communityId;
  const std::int64_t entity = hit->assignedEntityId();
  auto call = [&api = services_.api, type, entity, sentRole, community]() {
    return api.getCommunityApi().createCommunityAssignment(type, entity, sentRole, community);
  };
  // The store step dereferences the optional assignment, so it may only run on a result for which
  // this check returned true.
  auto has = [](const CommunityAssignmentResult& r) { return r.communityAssignment().has_value(); };
  auto store = [&db = services_.db](const CommunityAssignmentResult& r) -> QCoro::Task<> {
    auto writing = db.communityAssignment().insertOnConflictUpdate(api::toCompanion(*r.communityAssignment()));
    co_await std::move(writing);
  };
  auto saving = runSave<CommunityAssignmentResult>(state, kAssignmentAddFailure, call, has, store);
  co_return co_await std::move(saving);
}

QCoro::Task<bool> AssignmentDeleteDialogController::deleteAssignment() {
  const std::int64_t id = row.communityAssignmentId;
  auto call = [&api = services_.api, id]() { return api.getCommunityApi().deleteCommunityAssignment(id); };
  auto remove = [&db = services_.db, id]() -> QCoro::Task<> {
    auto deleting = db.communityAssignment().deleteWhere(QStringLiteral("community_assignment_id = ?1"), {id});
    co_await std::move(deleting);
  };
  auto removing = runRemoval(state, kAssignmentRemoveFailure, call, remove);
  co_return co_await std::move(removing);
}

}  // namespace veltrix
