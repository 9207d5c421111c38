#pragma once
// The dialogs of the teams page: add a team, delete the selected team after
// reading what depends on it, add a member and remove a member.

#include <QString>

#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/observable.h"
#include "database/organisation_rows.h"
#include "model/assignment_role.h"
#include "model/team_stats.h"
#include "model/user.h"
#include "widgets/dialog_flow.h"

class QWidget;

namespace veltrix {

inline const QString kCreateTeamFailed = QStringLiteral("Failed to create team.");
inline const QString kAddMemberFailed = QStringLiteral("Failed to create new user.");
inline const QString kDeleteTeamFailed = QStringLiteral("Failed to delete selected team. Please try again");
inline const QString kTeamStatsFailed = QStringLiteral("Failed to get team information.");
inline const QString kDeleteMemberFailed = QStringLiteral("Failed to delete team user.");
inline constexpr int kTeamNameMaxLength = 100;

// The division-market pairs whose names contain any word of the text, letter
// case ignored; a text without words keeps every pair.
std::vector<db::DivisionMarketSearch> filterDivisionMarkets(const std::vector<db::DivisionMarketSearch>& rows,
                                                            const QString& text);

class TeamAddDialogController {
 public:
  DialogState state;
  Observable<std::optional<db::DivisionMarketSearch>> selectedDivision;
  QString newTeamName;
  std::optional<db::TeamListData> createdTeam;

  void onTeamNameChanged(const QString& text);
  void onSelectedDivisionChanged(const std::optional<db::DivisionMarketSearch>& entry);
  void updateButtonStates();
  QCoro::Task<std::vector<db::DivisionMarketSearch>> searchDivision(QString text);
  QCoro::Task<bool> saveTeam();
};

class TeamAddUserDialogController {
 public:
  explicit TeamAddUserDialogController(db::TeamListData team) : selectedTeam(std::move(team)) {}

  DialogState state;
  db::TeamListData selectedTeam;
  AssignmentRole selectedRole = AssignmentRole::field;
  Observable<std::optional<User>> selectedUser;

  void onSelectedUserChanged(const std::optional<User>& user);
  void onSelectedRoleChanged(AssignmentRole role);
  void updateButtonStates();
  QCoro::Task<std::vector<User>> searchTeamUsers(QString text);
  QCoro::Task<bool> saveUser();
};

class TeamDeleteDialogController {
 public:
  explicit TeamDeleteDialogController(db::TeamListData team) : targetTeam(std::move(team)) {}

  DialogState state;
  db::TeamListData targetTeam;
  Observable<bool> isLoading{true};
  Observable<std::optional<TeamStats>> stats;

  QCoro::Task<> loadTeamStats();
  QCoro::Task<bool> deleteTeam();
};

class TeamDeleteUserDialogController {
 public:
  explicit TeamDeleteUserDialogController(db::TeamUserListData member) : user(std::move(member)) {}

  DialogState state;
  db::TeamUserListData user;

  QCoro::Task<bool> deleteTeamUser();
};

// The openers; each completes when its dialog has closed.
QCoro::Task<> openAddTeamDialog();
QCoro::Task<> openDeleteTeamDialog();
QCoro::Task<> openAddMemberDialog(db::TeamListData team);
QCoro::Task<> openDeleteMemberDialog(db::TeamUserListData member);

}  // namespace veltrix
