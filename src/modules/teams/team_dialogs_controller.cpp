/*
 * Drives the dialogs that add or delete a team and add or remove a member. The change handlers
 * keep the form's values and recompute `state.enable`; the save and delete coroutines copy those
 * values, then hand runSave or runRemoval a service call together with a step that updates the
 * local database. The add dialogs also pass a test that the answer holds a record. Adding a team
 * has one more stage: saveTeam leaves the stored row in `createdTeam`, and finish passes it on, so
 * finish has to come after it.
 */
#include "modules/teams/team_dialogs_controller.h"

#include <QRegularExpression>

#include "api/conversions.h"
#include "api/team_api.h"
#include "api/veltrix_api.h"
#include "database/app_db.h"
#include "model/team_result.h"
#include "model/team_user_result.h"
#include "model/team_user_search_results.h"

namespace veltrix {

// The words become alternatives of one pattern tried on both names: "North  c++" gives
// `north|c\+\+`, which keeps a pair whose market is "Northern" whatever its division is called.
std::vector<db::DivisionMarketSearch> filterDivisionMarkets(const std::vector<db::DivisionMarketSearch>& rows,
                                                            const QString& text) {
  // Each word taken literally. Blanks around or between words make no empty
  // word, so they never widen the search to every pair.
  QStringList words = text.toLower().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  if (words.isEmpty()) return rows;
  // Unescaped, a typed "(" would make the whole pattern invalid, and an invalid pattern matches
  // nothing.
  for (QString& word : words) word = QRegularExpression::escape(word);
  const QRegularExpression pattern(words.join(u'|'), QRegularExpression::CaseInsensitiveOption);
  std::vector<db::DivisionMarketSearch> kept;
  for (const auto& row : rows) {
    // One test over both names adds a pair once even when both match, and the order of `rows` is
    // kept.
    if (pattern.match(row.marketName).hasMatch() || pattern.match(row.divisionName).hasMatch()) kept.push_back(row);
  }
  return kept;
}

TeamAddDialogController::TeamAddDialogController(TeamsServices services) : services_(services) {}

void TeamAddDialogController::onTeamNameChanged(const QString& text) {
  newTeamName = text;
  updateButtonStates();
}

void TeamAddDialogController::onSelectedDivisionChanged(const std::optional<db::DivisionMarketSearch>& entry) {
  selectedDivision.forceSet(entry);
  updateButtonStates();
}

void TeamAddDialogController::updateButtonStates() {
  // Both parts are required, so emptying the name or clearing the division switches the button off
  // again.
  state.enable.set(!newTeamName.isEmpty() && selectedDivision.get().has_value());
}

// The text is taken by value because it is used after the suspension, when a caller's string could
// be gone. The assigned pairs are read anew for each search and filtered in memory.
QCoro::Task<std::vector<db::DivisionMarketSearch>> TeamAddDialogController::searchDivision(QString text) {
  auto reading = services_.db.getDivisionMarketsAssigned().get();
  const std::vector<db::DivisionMarketSearch> rows = co_await std::move(reading);
  co_return filterDivisionMarkets(rows, text);
}

QCoro::Task<bool> TeamAddDialogController::saveTeam() {
  if (!selectedDivision.get()) co_return false;
  // Copied before the first suspension, so edits made to the form while the request runs don't
  // change what is sent.
  const db::DivisionMarketSearch division = *selectedDivision.get();
  const QString name = newTeamName;
  api::VeltrixApi& api = services_.api;
  auto call = [&api, division, name] {
    return api.getTeamApi().createTeam(division.divisionId, division.marketId, name);
  };
  auto hasTeam = [](const TeamResult& result) { return result.team().has_value(); };
  // Dereferences `team()` unchecked, so it relies on `hasTeam` having accepted the answer. The
  // closure is a local of saveTeam, which awaits the save, so its captures last as long as this
  // coroutine needs them.
  auto store = [this](const TeamResult& result) -> QCoro::Task<> {
    db::AppDb& db = services_.db;
    const Team team = *result.team();
    auto storing = db.team().insertOnConflictUpdate(api::toCompanion(team));
    co_await std::move(storing);
    // Read back by the id the service gave the team.
    auto reading = db.getTeamListData(team.teamId()).getSingleOrNull();
    // Read only after the insert has completed; if no row comes back, `createdTeam` stays empty
    // and finish tells nobody.
    createdTeam = co_await std::move(reading);
  };
  auto saving = runSave<TeamResult>(state, kCreateTeamFailed, call, hasTeam, store);
  co_return co_await std::move(saving);
}

// `createdTeam` is not cleared here, so a second call would announce the same team again.
void TeamAddDialogController::finish() const {
  if (createdTeam && onCreated) onCreated(*createdTeam);
}

TeamAddUserDialogController::TeamAddUserDialogController(db::TeamListData team, TeamsServices services)
    : selectedTeam(std::move(team)), services_(services) {}

void TeamAddUserDialogController::onSelectedUserChanged(const std::optional<User>& user) {
  selectedUser.set(user);
  updateButtonStates();
}

void TeamAddUserDialogController::onSelectedRoleChanged(AssignmentRole role) {
  selectedRole = role;
  updateButtonStates();
}

void TeamAddUserDialogController::updateButtonStates() {
  // The role starts as `field`, so choosing a user is enough to enable the button unless the role
  // is changed to `none`.
  state.enable.set(selectedUser.get().has_value() && selectedRole != AssignmentRole::none);
}

QCoro::Task<std::vector<User>> TeamAddUserDialogController::searchTeamUsers(QString text) {
  auto searching = services_.api.getTeamApi().searchNewTeamUser(selectedTeam.teamId, text);
  const auto answer = co_await std::move(searching);
  // An answer without data and one without a user list both end as an empty result. A thrown error
  // is not caught here and reaches the awaiting caller.
  if (!answer.data || !answer.data->users()) co_return std::vector<User>{};
  co_return answer.data->users()->items();
}

QCoro::Task<bool> TeamAddUserDialogController::saveUser() {
  if (!selectedUser.get()) co_return false;
  const std::int64_t teamId = selectedTeam.teamId;
  const std::int64_t userId = selectedUser.get()->userId();
  const AssignmentRole role = selectedRole;
  api::VeltrixApi& api = services_.api;
  // Team, role and user were copied above, so a selection changed during the request affects
  // neither the call nor the stored row.
  auto call = [&api, teamId, role, userId] { return api.getTeamApi().addTeamUser(teamId, role, userId); };
  auto hasMember = [](const TeamUserResult& result) { return result.teamUser().has_value(); };
  db::AppDb& db = services_.db;
  auto store = [&db](const TeamUserResult& result) -> QCoro::Task<> {
    auto storing = db.teamUser().insertOnConflictUpdate(api::toCompanion(*result.teamUser()));
    co_await std::move(storing);
  };
  auto saving = runSave<TeamUserResult>(state, kAddMemberFailed, call, hasMember, store);
  co_return co_await std::move(saving);
}

TeamDeleteDialogController::TeamDeleteDialogController(db::TeamListData team, TeamsServices services)
    : targetTeam(std::move(team)), services_(services) {}

// Needed before deletion can be confirmed: the button is enabled only once the statistics are
// there, so a failed load leaves it disabled with the error text shown.
QCoro::Task<> TeamDeleteDialogController::loadTeamStats() {
  try {
    auto reading = services_.api.getTeamApi().getTeamStats(targetTeam.teamId);
    const auto answer = co_await std::move(reading);
    stats.set(answer.data);
  } catch (...) {
    logDialogFailure(kTeamStatsFailed, std::current_exception());
    state.errorText.set(kTeamStatsFailed);
  }
  // Placed after the try block so that a failure ends the loading state too.
  isLoading.set(false);
  state.enable.set(stats.get().has_value());
}

QCoro::Task<bool> TeamDeleteDialogController::deleteTeam() {
  const std::int64_t teamId = targetTeam.teamId;
  api::VeltrixApi& api = services_.api;
  auto call = [&api, teamId] { return api.getTeamApi().deleteTeam(teamId); };
  db::AppDb& db = services_.db;
  // `onDeleted` is copied when deleteTeam starts, so it must be set before then. It runs after the
  // local row is gone, so a listener that reads the database no longer finds the team.
  auto deleteLocal = [&db, teamId, told = onDeleted]() -> QCoro::Task<> {
    auto deleting = db.team().deleteWhere(QStringLiteral("team_id = ?1"), {teamId});
    co_await std::move(deleting);
    if (told) told();
  };
  auto removing = runRemoval(state, kDeleteTeamFailed, call, deleteLocal);
  co_return co_await std::move(removing);
}

TeamDeleteUserDialogController::TeamDeleteUserDialogController(db::TeamUserListData member, QString team,
                                                               TeamsServices services)
    : user(std::move(member)), teamName(std::move(team)), services_(services) {}

QCoro::Task<bool> TeamDeleteUserDialogController::deleteTeamUser() {
  // The id of the membership, not of the user: the same person's places in other teams stay
  // untouched.
  const std::int64_t membership = user.teamUserId;
  api::VeltrixApi& api = services_.api;
  auto call = [&api, membership] { return api.getTeamApi().deleteTeamUser(membership); };
  db::AppDb& db = services_.db;
  auto deleteLocal = [&db, membership]() -> QCoro::Task<> {
    auto deleting = db.teamUser().deleteWhere(QStringLiteral("team_user_id = ?1"), {membership});
    co_await std::move(deleting);
  };
  auto removing = runRemoval(state, kDeleteMemberFailed, call, deleteLocal);
  co_return co_await std::move(removing);
}

}  // namespace veltrix
