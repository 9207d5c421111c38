#pragma once
// The dialogs of the teams page over their controllers
// (team_dialogs_controller.h): add a team, delete the selected team after
// reading what depends on it, add a member and remove a member.

#include <memory>

#include <qcoro/qcorotask.h>

#include "modules/teams/team_dialogs_controller.h"

namespace veltrix {

// The openers, each over its dialog's controller; each completes when its
// dialog has closed.
QCoro::Task<> openAddTeamDialog(std::shared_ptr<TeamAddDialogController> controller);
// Null: no team to remove; nothing opens.
QCoro::Task<> openDeleteTeamDialog(std::shared_ptr<TeamDeleteDialogController> controller);
QCoro::Task<> openAddMemberDialog(std::shared_ptr<TeamAddUserDialogController> controller);
QCoro::Task<> openDeleteMemberDialog(std::shared_ptr<TeamDeleteUserDialogController> controller);

}  // namespace veltrix
