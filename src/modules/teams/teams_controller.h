#pragma once
// The teams page's state: the selected team, renaming it in place, and the
// watched lists of teams and of the selected team's members.

#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/observable.h"
#include "database/organisation_rows.h"
#include "database/query.h"

namespace veltrix {

namespace api {
class VeltrixApi;
}
namespace db {
class AppDb;
}
class TeamAddDialogController;
class TeamAddUserDialogController;
class TeamDeleteDialogController;
class TeamDeleteUserDialogController;

// The services the teams page works with.
struct TeamsServices {
  db::AppDb& db;
  api::VeltrixApi& api;
  // The registered ones.
  static TeamsServices fromLocator();
};

// Held by shared pointer: a running request keeps it alive when the page
// is left meanwhile.
class TeamsController : public std::enable_shared_from_this<TeamsController> {
 public:
  // The registered services.
  TeamsController();
  explicit TeamsController(TeamsServices services);

  Observable<std::optional<db::TeamListData>> selectedTeam;
  Observable<bool> isEditing{false};
  Observable<bool> nameChanged{false};
  Observable<bool> canSave{false};
  Observable<bool> isSaving{false};
  // A new value makes the name field show `editedName()` again.
  Observable<int> nameFieldKey{0};

  const QString& editedName() const { return editedName_; }

  void selectTeam(const db::TeamListData& team);
  // No team selected any more (it was deleted): the cards close.
  void clearSelection();
  void initTeamFields(const db::TeamListData& team);
  void resetKeys();
  void teamNameChanged(const QString& text);
  void updateSaveButton();
  void toggleEditing();
  void endEditing();
  // Sends the rename while Save may be pressed; the returned team is stored.
  QCoro::Task<> saveTeam();

  db::Query<db::TeamListData> getAvailableTeams() const;
  db::Query<db::TeamUserListData> getTeamUserList() const;

  // The controllers of the page's dialogs over the page's services. A team
  // created there is selected, a team deleted there unselected, while the
  // page is still open.
  std::shared_ptr<TeamAddDialogController> addTeamDialog();
  // Null while no team is selected.
  std::shared_ptr<TeamDeleteDialogController> deleteTeamDialog();
  std::shared_ptr<TeamAddUserDialogController> addMemberDialog(db::TeamListData team);
  // The question names the selected team.
  std::shared_ptr<TeamDeleteUserDialogController> deleteMemberDialog(db::TeamUserListData member);

  // "MM-dd-yyyy hh:mm:ss a" in local time; empty when absent.
  static QString formatDate(const std::optional<Timestamp>& date);
  QString displayDateCreated() const;
  QString displayDateUpdated() const;

 private:
  TeamsServices services_;
  QString editedName_;
};

}  // namespace veltrix
