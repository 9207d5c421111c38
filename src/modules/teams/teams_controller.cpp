/*
 * Keeps the selected team, the name being typed and the flags that decide whether it can be saved.
 * Selecting, typing and ending the edit change `nameChanged` or `isEditing`, and each then calls
 * updateSaveButton, since `canSave` is derived from those two and doesn't follow by itself.
 * saveTeam sends the typed name, stores the returned team and selects the row read back. The
 * dialog controllers made here report a created or deleted team through callbacks that hold the
 * page weakly.
 */
#include "modules/teams/teams_controller.h"

#include <QDateTime>
#include <QLoggingCategory>

#include "api/conversions.h"
#include "api/team_api.h"
#include "api/veltrix_api.h"
#include "core/async.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "model/team_result.h"
#include "modules/teams/team_dialogs_controller.h"

namespace veltrix {

TeamsServices TeamsServices::fromLocator() { return {locator().get<db::AppDb>(), locator().get<api::VeltrixApi>()}; }

TeamsController::TeamsController() : TeamsController(TeamsServices::fromLocator()) {}

TeamsController::TeamsController(TeamsServices services) : services_(services) {}

void TeamsController::selectTeam(const db::TeamListData& team) {
  // The name first: the views rebuild on the selection and read it.
  initTeamFields(team);
  selectedTeam.forceSet(team);
  // Makes a name field that the view kept, as when the same team is chosen again, drop its typed
  // text for the stored name.
  resetKeys();
  nameChanged.set(false);
  updateSaveButton();
}

void TeamsController::clearSelection() {
  selectedTeam.forceSet(std::nullopt);
  nameChanged.set(false);
  updateSaveButton();
}

std::shared_ptr<TeamAddDialogController> TeamsController::addTeamDialog() {
  auto dialog = std::make_shared<TeamAddDialogController>(services_);
  // Held weakly so an open dialog doesn't keep a closed page alive; the callback then does
  // nothing. This works only while the controller is owned by a shared pointer.
  dialog->onCreated = [page = weak_from_this()](const db::TeamListData& team) {
    if (const auto open = page.lock()) open->selectTeam(team);
  };
  return dialog;
}

std::shared_ptr<TeamDeleteDialogController> TeamsController::deleteTeamDialog() {
  if (!selectedTeam.get()) return nullptr;
  auto dialog = std::make_shared<TeamDeleteDialogController>(*selectedTeam.get(), services_);
  dialog->onDeleted = [page = weak_from_this()] {
    if (const auto open = page.lock()) open->clearSelection();
  };
  return dialog;
}

std::shared_ptr<TeamAddUserDialogController> TeamsController::addMemberDialog(db::TeamListData team) {
  return std::make_shared<TeamAddUserDialogController>(std::move(team), services_);
}

std::shared_ptr<TeamDeleteUserDialogController> TeamsController::deleteMemberDialog(db::TeamUserListData member) {
  const QString teamName = selectedTeam.get() ? selectedTeam.get()->teamName : QString();
  return std::make_shared<TeamDeleteUserDialogController>(std::move(member), teamName, services_);
}

void TeamsController::initTeamFields(const db::TeamListData& team) { editedName_ = team.teamName; }

// Counting up gives a value different from the last one, 0 then 1 then 2, so watchers see a change
// even when the name is the same.
void TeamsController::resetKeys() { nameFieldKey.set(nameFieldKey.get() + 1); }

void TeamsController::teamNameChanged(const QString& text) {
  editedName_ = text;
  const QString stored = selectedTeam.get() ? selectedTeam.get()->teamName : QString();
  // Compared with the stored name, not with the previous text: for "North", typing "Norths" sets
  // the flag and deleting the "s" clears it.
  nameChanged.set(text != stored);
  updateSaveButton();
}

void TeamsController::updateSaveButton() { canSave.set(isEditing.get() && nameChanged.get()); }

// Leaving edit mode this way keeps the typed text; endEditing is the one that discards it.
void TeamsController::toggleEditing() {
  isEditing.set(!isEditing.get());
  updateSaveButton();
}

void TeamsController::endEditing() {
  // Restored before resetKeys, because the field reads `editedName()` when the key changes.
  if (selectedTeam.get()) initTeamFields(*selectedTeam.get());
  nameChanged.set(false);
  isEditing.set(false);
  resetKeys();
  updateSaveButton();
}

QCoro::Task<> TeamsController::saveTeam() {
  if (!canSave.get() || isSaving.get() || !selectedTeam.get()) co_return;
  const auto self = shared_from_this();
  const std::int64_t teamId = selectedTeam.get()->teamId;
  const QString name = editedName_;
  // Set before the first suspension, so a second press during the request stops at the check
  // above.
  isSaving.set(true);
  try {
    api::TeamApi teams = services_.api.getTeamApi();
    auto sending = teams.updateTeam(teamId, name);
    const auto answer = co_await std::move(sending);
    // A refused or incomplete answer changes nothing: edit mode and the typed name remain for
    // another try.
    if (answer.data && answer.data->success() && answer.data->team()) {
      db::AppDb& db = services_.db;
      auto storing = db.team().insertOnConflictUpdate(api::toCompanion(*answer.data->team()));
      co_await std::move(storing);
      auto reading = db.getTeamListData(answer.data->team()->teamId()).getSingleOrNull();
      const std::optional<db::TeamListData> row = co_await std::move(reading);
      // Selected before endEditing, which resets the field from the selected team and would
      // otherwise bring back the old name.
      if (row) selectTeam(*row);
      endEditing();
    }
  } catch (...) {
    logFailure(logUi, "Renaming the team failed", std::current_exception());
  }
  // Reached after success, refusal and exception alike; left true, it would block later saves.
  isSaving.set(false);
}

db::Query<db::TeamListData> TeamsController::getAvailableTeams() const { return services_.db.getAvailableTeams(); }

db::Query<db::TeamUserListData> TeamsController::getTeamUserList() const {
  // Without a selection, -1 stands in for the id, so a query is still returned.
  const std::int64_t teamId = selectedTeam.get() ? selectedTeam.get()->teamId : -1;
  return services_.db.getTeamUserList(teamId);
}

QString TeamsController::formatDate(const std::optional<Timestamp>& date) {
  if (!date) return {};
  // `hh` with `AP` is the twelve-hour clock: 15:04:05 local time shows as 03:04:05 PM.
  return date->toLocal().toQDateTime().toString(QStringLiteral("MM-dd-yyyy hh:mm:ss AP"));
}

QString TeamsController::displayDateCreated() const {
  return selectedTeam.get() ? formatDate(selectedTeam.get()->createdAt) : QString();
}

QString TeamsController::displayDateUpdated() const {
  return selectedTeam.get() ? formatDate(selectedTeam.get()->updatedAt) : QString();
}

}  // namespace veltrix
