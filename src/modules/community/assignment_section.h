#pragma once
// The "Assignments" card of a community's page: assigned teams with their
// members, then directly assigned users, each with a role chip; and the
// dialogs that assign a user or a team and remove an assignment (their
// state is assignment_section_controller.h).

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
#include "modules/community/assignment_section_controller.h"
#include "widgets/dialog_flow.h"
#include "widgets/search_choose_field.h"

namespace veltrix {

class CommunityDetailController;
class WatchedListCard;

// The openers, each over its dialog's controller (the page controller
// makes them); each completes when its dialog has closed.
QCoro::Task<> openUserAssignmentDialog(std::shared_ptr<AssignmentDialogController> controller);
QCoro::Task<> openTeamAssignmentDialog(std::shared_ptr<AssignmentDialogController> controller);
QCoro::Task<> openDeleteAssignmentDialog(std::shared_ptr<AssignmentDeleteDialogController> controller);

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
