/*
 * Opens the four team dialogs: adding or deleting a team, and adding or removing a member. Each is
 * a coroutine that takes over a controller, builds a body around it and waits for the dialog,
 * whose confirm action calls the controller. The handlers hold plain references to the controller,
 * which works because the scope in the coroutine's frame lives until the dialog has closed.
 * Searches and the statistics read can go on longer, so these keep a shared pointer instead.
 */
#include "modules/teams/team_dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

#include "controllers/glyph_codes.h"
#include "core/async.h"
#include "modules/common/admin_parts.h"
#include "modules/common/indexed_choices.h"
#include "widgets/colors.h"
#include "widgets/dialog_flow.h"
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

QCoro::Task<> openAddTeamDialog(std::shared_ptr<TeamAddDialogController> controllerOfDialog) {
  DialogControllerScope<TeamAddDialogController> scope(std::move(controllerOfDialog));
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
  // Both the counter and the controller are updated on each edit: typing "North" puts 5 before the
  // slash. The label is given its 0 by hand, since the signal does not fire for the initially
  // empty field.
  QObject::connect(name, &QLineEdit::textChanged, body, [&controller, counter](const QString& text) {
    counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kTeamNameMaxLength));
    controller.onTeamNameChanged(text);
  });
  column->addWidget(fieldLabel(QStringLiteral("Division"), body));
  // One object makes both callbacks, so a pick comes back as the row the search found and not as
  // the label shown.
  const IndexedChoices<db::DivisionMarketSearch> choices;
  // The search runs asynchronously, so it shares ownership of the controller and can end after the
  // dialog has closed.
  auto search = choices.search([keep = scope.shared()](QString text) { return keep->searchDivision(std::move(text)); },
                               [](const db::DivisionMarketSearch& row) {
                                 return row.divisionName + QStringLiteral(" (") + row.marketName + QStringLiteral(")");
                               });
  auto chosen = choices.chosen(
      [&controller](std::optional<db::DivisionMarketSearch> entry) { controller.onSelectedDivisionChanged(entry); });
  auto* division = new SearchChooseField(QStringLiteral("divisions"), QStringLiteral("Search for division"),
                                         glyphs::divisions, search, chosen, body);
  division->setObjectName(QStringLiteral("teamDivisionField"));
  column->addWidget(division);
  // The field shows the division the controller holds, so clearing it there clears the field. The
  // text is built as in the search above, for example "North (Dallas)", and the two must match for
  // a pick to keep its wording.
  controller.selectedDivision.watch(division, [division](const auto& entry) {
    division->setChoice(entry ? std::optional<QString>(entry->divisionName + QStringLiteral(" (") + entry->marketName +
                                                       QStringLiteral(")"))
                              : std::nullopt);
  });

  StandardDialog dialog;
  dialog.title = QStringLiteral("Add team");
  dialog.body = body;
  dialog.confirm = [&controller] { return controller.saveTeam(); };
  auto showing = showStandardDialog(std::move(dialog), controller.state);
  co_await std::move(showing);
  // Comes after the wait, so it runs whether the team was saved or the dialog was cancelled; the
  // scope still holds the controller.
  controller.finish();
}

QCoro::Task<> openDeleteTeamDialog(std::shared_ptr<TeamDeleteDialogController> controllerOfDialog) {
  // Must come before the scope, which is dereferenced right away.
  if (!controllerOfDialog) co_return;
  DialogControllerScope<TeamDeleteDialogController> scope(std::move(controllerOfDialog));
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
  // Works from both observables each time, so it does not matter which changes first. While
  // loading only the spinner shows; afterwards the question shows if there are statistics, and the
  // note only for a count other than zero, such as "3 related community assignments will be
  // removed". Without statistics none of the three is visible.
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
  // Started after the watches are set, so the result cannot be missed, and not waited for, so the
  // dialog opens while the statistics load.
  spawn(loadStatsKeeping(scope.shared()));

  StandardDialog dialog =
      removalDialog(QStringLiteral("Delete team"), body, [&controller] { return controller.deleteTeam(); });
  dialog.confirmLabel = QStringLiteral("Yes, delete");
  dialog.style = ConfirmStyle::destructive;
  dialog.removalWaitsForEnable = true;
  auto showing = showStandardDialog(std::move(dialog), controller.state);
  co_await std::move(showing);
}

QCoro::Task<> openAddMemberDialog(std::shared_ptr<TeamAddUserDialogController> controllerOfDialog) {
  DialogControllerScope<TeamAddUserDialogController> scope(std::move(controllerOfDialog));
  TeamAddUserDialogController& controller = *scope;
  auto* body = new QWidget;
  QVBoxLayout* column = dialogColumn(body, kSmallBodyHeight);
  column->addWidget(fieldLabel(QStringLiteral("Role"), body));
  QComboBox* role =
      buildRoleDropdown([&controller](AssignmentRole chosen) { controller.onSelectedRoleChanged(chosen); });
  // buildRoleDropdown is given no parent, so the body takes ownership here.
  role->setParent(body);
  role->setObjectName(QStringLiteral("teamRoleDropdown"));
  role->setAccessibleName(QStringLiteral("Role"));
  column->addWidget(role);
  column->addWidget(fieldLabel(QStringLiteral("User"), body));
  const IndexedChoices<User> choices;
  // Shares the controller as the division search does, for an answer that comes late.
  auto search =
      choices.search([keep = scope.shared()](QString text) { return keep->searchTeamUsers(std::move(text)); },
                     [](const User& found) { return found.username() + QStringLiteral(" \u2014 ") + found.email(); });
  auto chosen = choices.chosen([&controller](std::optional<User> found) { controller.onSelectedUserChanged(found); });
  auto* user = new SearchChooseField(QStringLiteral("users"), QStringLiteral("Search for user..."), glyphs::user,
                                     search, chosen, body);
  user->setObjectName(QStringLiteral("teamUserField"));
  column->addWidget(user);
  // Suggestions read username and email, while the chosen user is shown by username alone; no
  // selection empties the field.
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

QCoro::Task<> openDeleteMemberDialog(std::shared_ptr<TeamDeleteUserDialogController> controllerOfDialog) {
  DialogControllerScope<TeamDeleteUserDialogController> scope(std::move(controllerOfDialog));
  TeamDeleteUserDialogController& controller = *scope;
  // Refers into the controller, so it is good only while the scope above lives.
  const db::TeamUserListData& member = controller.user;
  auto* body = new QWidget;
  QVBoxLayout* column = new QVBoxLayout(body);
  // Off the phone the width is fixed at 350, so the wrapped question breaks into lines instead of
  // stretching the dialog; on a phone only the height is fixed.
  if (Screen::isPhone()) body->setFixedHeight(kSmallDeleteHeight);
  else body->setFixedWidth(kMemberBodyWidth);
  auto* question = new QLabel(body);
  question->setObjectName(QStringLiteral("deleteMemberQuestion"));
  question->setWordWrap(true);
  question->setText(QStringLiteral("Are you sure you want to remove ") +
                    highlighted(member.firstName + u' ' + member.lastName) + QStringLiteral(" from ") +
                    highlighted(controller.teamName) + QStringLiteral("? This action is permanent."));
  column->addWidget(question);
  // Nothing has to be loaded before this question, unlike the team's statistics, so the removal is
  // enabled at once.
  controller.state.enable.set(true);

  auto showing = showRemovalDialog(QStringLiteral("Delete team member"), body, controller.state,
                                   [&controller] { return controller.deleteTeamUser(); });
  co_await std::move(showing);
}

}  // namespace veltrix
