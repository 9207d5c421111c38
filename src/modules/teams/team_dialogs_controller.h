#pragma once
// The state of the teams page's dialogs: add a team, delete the selected
// team after reading what depends on it, add a member and remove a member.
// Each talks to the service and stores the answer; the page that opened the
// dialog is told of a new or deleted team through a callback it sets.

#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "controllers/dialog_save.h"
#include "core/observable.h"
#include "database/organisation_rows.h"
#include "model/assignment_role.h"
#include "model/team_stats.h"
#include "model/user.h"
#include "modules/teams/teams_controller.h"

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
  explicit TeamAddDialogController(TeamsServices services);

  DialogState state;
  Observable<std::optional<db::DivisionMarketSearch>> selectedDivision;
  QString newTeamName;
  std::optional<db::TeamListData> createdTeam;
  // Given the created team once the dialog has closed; unset: nobody is told.
  std::function<void(const db::TeamListData&)> onCreated;

  void onTeamNameChanged(const QString& text);
  void onSelectedDivisionChanged(const std::optional<db::DivisionMarketSearch>& entry);
  void updateButtonStates();
  QCoro::Task<std::vector<db::DivisionMarketSearch>> searchDivision(QString text);
  QCoro::Task<bool> saveTeam();
  // Hands the created team, if any, to `onCreated`.
  void finish() const;

 private:
  TeamsServices services_;
};

class TeamAddUserDialogController {
 public:
  TeamAddUserDialogController(db::TeamListData team, TeamsServices services);

  DialogState state;
  db::TeamListData selectedTeam;
  AssignmentRole selectedRole = AssignmentRole::field;
  Observable<std::optional<User>> selectedUser;

  void onSelectedUserChanged(const std::optional<User>& user);
  void onSelectedRoleChanged(AssignmentRole role);
  void updateButtonStates();
  QCoro::Task<std::vector<User>> searchTeamUsers(QString text);
  QCoro::Task<bool> saveUser();

 private:
  TeamsServices services_;
};

class TeamDeleteDialogController {
 public:
  TeamDeleteDialogController(db::TeamListData team, TeamsServices services);

  DialogState state;
  db::TeamListData targetTeam;
  Observable<bool> isLoading{true};
  Observable<std::optional<TeamStats>> stats;
  // Told once the team is deleted here too, before the dialog closes.
  std::function<void()> onDeleted;

  QCoro::Task<> loadTeamStats();
  QCoro::Task<bool> deleteTeam();

 private:
  TeamsServices services_;
};

class TeamDeleteUserDialogController {
 public:
  TeamDeleteUserDialogController(db::TeamUserListData member, QString teamName, TeamsServices services);

  DialogState state;
  db::TeamUserListData user;
  // The team the question names.
  QString teamName;

  QCoro::Task<bool> deleteTeamUser();

 private:
  TeamsServices services_;
};

}  // namespace veltrix
