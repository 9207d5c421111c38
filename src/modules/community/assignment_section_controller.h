#pragma once
// The state of the assignment dialogs of a community's page: the user or
// team searched through the service and picked, with a user's role and a
// team's members, and the removal of an assignment, each stored locally
// once the service agreed.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "controllers/dialog_save.h"
#include "core/observable.h"
#include "database/organisation_rows.h"
#include "database/views.h"
#include "helpers/suggestion.h"
#include "model/assignment_role.h"
#include "model/assignment_search_result.h"
#include "modules/common/community_common.h"

namespace veltrix {

class AssignmentDialogController {
 public:
  AssignmentDialogController(std::int64_t communityId, OrgServices services)
      : communityId(communityId), services_(services) {}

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

 private:
  OrgServices services_;
};

class AssignmentDeleteDialogController {
 public:
  AssignmentDeleteDialogController(db::CommunityAssignmentUserData row, QString communityName, OrgServices services)
      : row(std::move(row)), communityName(std::move(communityName)), services_(services) {}
  const db::CommunityAssignmentUserData row;
  const QString communityName;
  DialogState state;
  QCoro::Task<bool> deleteAssignment();

 private:
  OrgServices services_;
};

}  // namespace veltrix
