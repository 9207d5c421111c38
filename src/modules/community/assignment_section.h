#pragma once
// The "Assignments" card of a community's page: assigned teams with their
// members, then directly assigned users, each with a role chip; and the
// dialogs that assign a user or a team and remove an assignment.

#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/observable.h"
#include "database/organisation_rows.h"
#include "database/views.h"
#include "model/assignment_role.h"
#include "model/assignment_search_result.h"
#include "widgets/dialog_flow.h"
#include "widgets/search_choose_field.h"

namespace veltrix {

class CommunityDetailController;
class WatchedListCard;

class AssignmentDialogController {
 public:
  explicit AssignmentDialogController(std::int64_t communityId) : communityId(communityId) {}

  const std::int64_t communityId;
  Observable<std::optional<AssignmentSearchResult>> chosenHit;
  AssignmentRole role = AssignmentRole::field;
  DialogState state;

  QCoro::Task<std::vector<Suggestion>> searchAssignmentUser(QString text);
  QCoro::Task<std::vector<Suggestion>> searchAssignmentTeam(QString text);
  void onSelectedAssignmentChanged(std::optional<AssignmentSearchResult> hit);
  void onSelectedRoleChanged(AssignmentRole role);
  void updateButtonStates();
  QCoro::Task<std::vector<db::TeamUserListData>> getUsersForSelectedTeam();
  QCoro::Task<bool> saveAssignment();
};

class AssignmentDeleteDialogController {
 public:
  AssignmentDeleteDialogController(db::CommunityAssignmentUserData row, QString communityName)
      : row(std::move(row)), communityName(std::move(communityName)) {}
  const db::CommunityAssignmentUserData row;
  const QString communityName;
  DialogState state;
  QCoro::Task<bool> deleteAssignment();
};

QCoro::Task<> openUserAssignmentDialog(std::int64_t communityId);
QCoro::Task<> openTeamAssignmentDialog(std::int64_t communityId);
QCoro::Task<> openDeleteAssignmentDialog(db::CommunityAssignmentUserData row, QString communityName);

// The card's entries in order: a team header (kind team), its members
// (member), or a directly assigned user (user). Teams are told apart by
// their assignment, not their name, so two teams of one name stay apart.
struct AssignmentEntry {
  enum class Kind { team, member, user };
  Kind kind;
  db::CommunityAssignmentUserData row;
};
std::vector<AssignmentEntry> assignmentEntries(const std::vector<db::CommunityAssignmentUserData>& rows);

WatchedListCard* buildAssignmentSection(CommunityDetailController& controller, QWidget* parent = nullptr);

}  // namespace veltrix
