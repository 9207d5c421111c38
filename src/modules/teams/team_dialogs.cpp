#include "modules/teams/team_dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <memory>

#include "api/conversions.h"
#include "api/team_api.h"
#include "api/veltrix_api.h"
#include "controllers/glyph_codes.h"
#include "core/async.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "model/team_result.h"
#include "model/team_user_result.h"
#include "model/team_user_search_results.h"
#include "modules/common/admin_parts.h"
#include "modules/common/indexed_choices.h"
#include "modules/teams/teams_controller.h"
#include "widgets/colors.h"
#include "widgets/form_dropdowns.h"
#include "widgets/screen.h"
#include "widgets/search_choose_field.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

constexpr int kSmallBodyHeight = 250;
constexpr int kSmallDeleteHeight = 150;
constexpr int kMemberBodyWidth = 350;

api::TeamApi teamApi() { return locator().get<api::VeltrixApi>().getTeamApi(); }

// A column of label and field rows; on small windows the body has a fixed height.
QVBoxLayout* dialogColumn(QWidget* body, int smallHeight) {
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(8);
  if (Screen::isPhone()) body->setFixedHeight(smallHeight);
  return column;
}

// Keeps the controller alive until the statistics arrive, also when the
// dialog closed first.
QCoro::Task<> loadStatsKeeping(std::shared_ptr<TeamDeleteDialogController> controller) {
  auto loading = controller->loadTeamStats();
  co_await std::move(loading);
}

}  // namespace

std::vector<db::DivisionMarketSearch> filterDivisionMarkets(const std::vector<db::DivisionMarketSearch>& rows,
                                                            const QString& text) {
  // Each word taken literally. Blanks around or between words make no empty
  // word, so they never widen the search to every pair.
  QStringList words = text.toLower().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  if (words.isEmpty()) return rows;
  for (QString& word : words) word = QRegularExpression::escape(word);
  const QRegularExpression pattern(words.join(u'|'), QRegularExpression::CaseInsensitiveOption);
  std::vector<db::DivisionMarketSearch> kept;
  for (const auto& row : rows) {
    if (pattern.match(row.marketName).hasMatch() || pattern.match(row.divisionName).hasMatch()) kept.push_back(row);
  }
  return kept;
}

void TeamAddDialogController::onTeamNameChanged(const QString& text) {
  newTeamName = text;
  updateButtonStates();
}

void TeamAddDialogController::onSelectedDivisionChanged(const std::optional<db::DivisionMarketSearch>& entry) {
  selectedDivision.forceSet(entry);
  updateButtonStates();
}

void TeamAddDialogController::updateButtonStates() {
  state.enable.set(!newTeamName.isEmpty() && selectedDivision.get().has_value());
}

QCoro::Task<std::vector<db::DivisionMarketSearch>> TeamAddDialogController::searchDivision(QString text) {
  auto reading = locator().get<db::AppDb>().getDivisionMarketsAssigned().get();
  const std::vector<db::DivisionMarketSearch> rows = co_await std::move(reading);
  co_return filterDivisionMarkets(rows, text);
}

QCoro::Task<bool> TeamAddDialogController::saveTeam() {
  if (!selectedDivision.get()) co_return false;
  const db::DivisionMarketSearch division = *selectedDivision.get();
  const QString name = newTeamName;
  auto call = [division, name] { return teamApi().createTeam(division.divisionId, division.marketId, name); };
  auto hasTeam = [](const TeamResult& result) { return result.team().has_value(); };
  auto store = [this](const TeamResult& result) -> QCoro::Task<> {
    db::AppDb& db = locator().get<db::AppDb>();
    const Team team = *result.team();
    auto storing = db.team().insertOnConflictUpdate(api::toCompanion(team));
    co_await std::move(storing);
    // Read back by the id the service gave the team.
    auto reading = db.getTeamListData(team.teamId()).getSingleOrNull();
    createdTeam = co_await std::move(reading);
  };
  auto saving = runSave<TeamResult>(state, kCreateTeamFailed, call, hasTeam, store);
  co_return co_await std::move(saving);
}

void TeamAddUserDialogController::onSelectedUserChanged(const std::optional<User>& user) {
  selectedUser.set(user);
  updateButtonStates();
}

void TeamAddUserDialogController::onSelectedRoleChanged(AssignmentRole role) {
  selectedRole = role;
  updateButtonStates();
}

void TeamAddUserDialogController::updateButtonStates() {
  state.enable.set(selectedUser.get().has_value() && selectedRole != AssignmentRole::none);
}

QCoro::Task<std::vector<User>> TeamAddUserDialogController::searchTeamUsers(QString text) {
  auto searching = teamApi().searchNewTeamUser(selectedTeam.teamId, text);
  const auto answer = co_await std::move(searching);
  if (!answer.data || !answer.data->users()) co_return std::vector<User>{};
  co_return answer.data->users()->items();
}

QCoro::Task<bool> TeamAddUserDialogController::saveUser() {
  if (!selectedUser.get()) co_return false;
  const std::int64_t teamId = selectedTeam.teamId;
  const std::int64_t userId = selectedUser.get()->userId();
  const AssignmentRole role = selectedRole;
  auto call = [teamId, role, userId] { return teamApi().addTeamUser(teamId, role, userId); };
  auto hasMember = [](const TeamUserResult& result) { return result.teamUser().has_value(); };
  auto store = [](const TeamUserResult& result) -> QCoro::Task<> {
    auto storing = locator().get<db::AppDb>().teamUser().insertOnConflictUpdate(api::toCompanion(*result.teamUser()));
    co_await std::move(storing);
  };
  auto saving = runSave<TeamUserResult>(state, kAddMemberFailed, call, hasMember, store);
  co_return co_await std::move(saving);
}

QCoro::Task<> TeamDeleteDialogController::loadTeamStats() {
  try {
    auto reading = teamApi().getTeamStats(targetTeam.teamId);
    const auto answer = co_await std::move(reading);
    stats.set(answer.data);
  } catch (...) {
    logDialogFailure(kTeamStatsFailed, std::current_exception());
    state.errorText.set(kTeamStatsFailed);
  }
  isLoading.set(false);
  state.enable.set(stats.get().has_value());
}

QCoro::Task<bool> TeamDeleteDialogController::deleteTeam() {
  const std::int64_t teamId = targetTeam.teamId;
  auto call = [teamId] { return teamApi().deleteTeam(teamId); };
  auto deleteLocal = [teamId]() -> QCoro::Task<> {
    auto deleting = locator().get<db::AppDb>().team().deleteWhere(QStringLiteral("team_id = ?1"), {teamId});
    co_await std::move(deleting);
    if (auto* page = locator().find<TeamsController>()) page->clearSelection();
  };
  auto removing = runRemoval(state, kDeleteTeamFailed, call, deleteLocal);
  co_return co_await std::move(removing);
}

QCoro::Task<bool> TeamDeleteUserDialogController::deleteTeamUser() {
  const std::int64_t membership = user.teamUserId;
  auto call = [membership] { return teamApi().deleteTeamUser(membership); };
  auto deleteLocal = [membership]() -> QCoro::Task<> {
    auto deleting =
        locator().get<db::AppDb>().teamUser().deleteWhere(QStringLiteral("team_user_id = ?1"), {membership});
    co_await std::move(deleting);
  };
  auto removing = runRemoval(state, kDeleteMemberFailed, call, deleteLocal);
  co_return co_await std::move(removing);
}

QCoro::Task<> openAddTeamDialog() {
  DialogControllerScope<TeamAddDialogController> scope(std::make_shared<TeamAddDialogController>());
  TeamAddDialogController& controller = *scope;
  auto* body = new QWidget;
  QVBoxLayout* column = dialogColumn(body, kSmallBodyHeight);
  column->addWidget(fieldLabel(QStringLiteral("Team Name"), body));
  auto* name = new QLineEdit(body);
  name->setObjectName(QStringLiteral("teamNameField"));
  name->setAccessibleName(QStringLiteral("Team Name"));
  name->setMaxLength(kTeamNameMaxLength);
  column->addWidget(name);
  auto* counter = new QLabel(QStringLiteral("0/%1").arg(kTeamNameMaxLength), body);
  counter->setAlignment(Qt::AlignRight);
  column->addWidget(counter);
  QObject::connect(name, &QLineEdit::textChanged, body, [&controller, counter](const QString& text) {
    counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kTeamNameMaxLength));
    controller.onTeamNameChanged(text);
  });
  column->addWidget(fieldLabel(QStringLiteral("Division"), body));
  const IndexedChoices<db::DivisionMarketSearch> choices;
  auto search = choices.search([keep = scope.shared()](QString text) { return keep->searchDivision(std::move(text)); },
                               [](const db::DivisionMarketSearch& row) {
                                 return row.divisionName + QStringLiteral(" (") + row.marketName + QStringLiteral(")");
                               });
  auto chosen = choices.chosen([&controller](std::optional<db::DivisionMarketSearch> entry) {
    controller.onSelectedDivisionChanged(entry);
  });
  auto* division = new SearchChooseField(QStringLiteral("divisions"), QStringLiteral("Search for division"),
                                         glyphs::divisions, search, chosen, body);
  division->setObjectName(QStringLiteral("teamDivisionField"));
  column->addWidget(division);
  controller.selectedDivision.watch(division, [division](const auto& entry) {
    division->setChoice(entry ? std::optional<QString>(entry->divisionName + QStringLiteral(" (") +
                                                       entry->marketName + QStringLiteral(")"))
                              : std::nullopt);
  });

  StandardDialog dialog;
  dialog.title = QStringLiteral("Add team");
  dialog.body = body;
  dialog.confirm = [&controller] { return controller.saveTeam(); };
  auto showing = showStandardDialog(std::move(dialog), controller.state);
  co_await std::move(showing);
  if (controller.createdTeam) {
    if (auto* page = locator().find<TeamsController>()) page->selectTeam(*controller.createdTeam);
  }
}

QCoro::Task<> openDeleteTeamDialog() {
  auto* page = locator().find<TeamsController>();
  if (!page || !page->selectedTeam.get()) co_return;
  DialogControllerScope<TeamDeleteDialogController> scope(
      std::make_shared<TeamDeleteDialogController>(*page->selectedTeam.get()));
  TeamDeleteDialogController& controller = *scope;
  auto* body = new QWidget;
  QVBoxLayout* column = dialogColumn(body, kSmallDeleteHeight);
  auto* spinner = new ProgressSpinner(24, 3, body);
  column->addWidget(spinner, 0, Qt::AlignCenter);
  auto* question = new QLabel(body);
  question->setObjectName(QStringLiteral("deleteTeamQuestion"));
  question->setWordWrap(true);
  question->setAlignment(Qt::AlignCenter);
  question->setText(QStringLiteral("Are you sure you want to delete ") + highlighted(controller.targetTeam.teamName) +
                    QStringLiteral("? This action is permanent."));
  column->addWidget(question);
  auto* related = new QLabel(body);
  related->setObjectName(QStringLiteral("dangerNote"));
  related->setAlignment(Qt::AlignCenter);
  column->addSpacing(10);
  column->addWidget(related);
  auto refresh = [&controller, spinner, question, related] {
    const bool loading = controller.isLoading.get();
    const auto& stats = controller.stats.get();
    spinner->setVisible(loading);
    question->setVisible(!loading && stats.has_value());
    const std::int64_t assignments = stats ? stats->communityAssignmentCount() : 0;
    related->setText(QStringLiteral("%1 related community assignments will be removed").arg(assignments));
    related->setVisible(!loading && assignments != 0);
  };
  controller.isLoading.watch(body, [refresh](const bool&) { refresh(); });
  controller.stats.watch(body, [refresh](const auto&) { refresh(); });
  refresh();
  spawn(loadStatsKeeping(scope.shared()));

  StandardDialog dialog =
      removalDialog(QStringLiteral("Delete team"), body, [&controller] { return controller.deleteTeam(); });
  dialog.confirmLabel = QStringLiteral("Yes, delete");
  dialog.style = ConfirmStyle::destructive;
  dialog.removalWaitsForEnable = true;
  auto showing = showStandardDialog(std::move(dialog), controller.state);
  co_await std::move(showing);
}

QCoro::Task<> openAddMemberDialog(db::TeamListData team) {
  DialogControllerScope<TeamAddUserDialogController> scope(std::make_shared<TeamAddUserDialogController>(team));
  TeamAddUserDialogController& controller = *scope;
  auto* body = new QWidget;
  QVBoxLayout* column = dialogColumn(body, kSmallBodyHeight);
  column->addWidget(fieldLabel(QStringLiteral("Role"), body));
  QComboBox* role = buildRoleDropdown([&controller](AssignmentRole chosen) { controller.onSelectedRoleChanged(chosen); });
  role->setParent(body);
  role->setObjectName(QStringLiteral("teamRoleDropdown"));
  role->setAccessibleName(QStringLiteral("Role"));
  column->addWidget(role);
  column->addWidget(fieldLabel(QStringLiteral("User"), body));
  const IndexedChoices<User> choices;
  auto search = choices.search([keep = scope.shared()](QString text) { return keep->searchTeamUsers(std::move(text)); },
                               [](const User& found) { return found.username() + QStringLiteral(" \u2014 ") + found.email(); });
  auto chosen = choices.chosen([&controller](std::optional<User> found) { controller.onSelectedUserChanged(found); });
  auto* user = new SearchChooseField(QStringLiteral("users"), QStringLiteral("Search for user..."), glyphs::user,
                                     search, chosen, body);
  user->setObjectName(QStringLiteral("teamUserField"));
  column->addWidget(user);
  controller.selectedUser.watch(user, [user](const std::optional<User>& chosenUser) {
    user->setChoice(chosenUser ? std::optional<QString>(chosenUser->username()) : std::nullopt);
  });

  StandardDialog dialog;
  dialog.title = QStringLiteral("Add User");
  dialog.body = body;
  dialog.confirm = [&controller] { return controller.saveUser(); };
  auto showing = showStandardDialog(std::move(dialog), controller.state);
  co_await std::move(showing);
}

QCoro::Task<> openDeleteMemberDialog(db::TeamUserListData member) {
  DialogControllerScope<TeamDeleteUserDialogController> scope(
      std::make_shared<TeamDeleteUserDialogController>(member));
  TeamDeleteUserDialogController& controller = *scope;
  auto* body = new QWidget;
  QVBoxLayout* column = new QVBoxLayout(body);
  if (Screen::isPhone()) body->setFixedHeight(kSmallDeleteHeight);
  else body->setFixedWidth(kMemberBodyWidth);
  const auto* page = locator().find<TeamsController>();
  const QString teamName = page && page->selectedTeam.get() ? page->selectedTeam.get()->teamName : QString();
  auto* question = new QLabel(body);
  question->setObjectName(QStringLiteral("deleteMemberQuestion"));
  question->setWordWrap(true);
  question->setText(QStringLiteral("Are you sure you want to remove ") +
                    highlighted(member.firstName + u' ' + member.lastName) + QStringLiteral(" from ") +
                    highlighted(teamName) + QStringLiteral("? This action is permanent."));
  column->addWidget(question);
  controller.state.enable.set(true);

  auto showing = showRemovalDialog(QStringLiteral("Delete team member"), body, controller.state,
                                   [&controller] { return controller.deleteTeamUser(); });
  co_await std::move(showing);
}

}  // namespace veltrix
