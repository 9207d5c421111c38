/*
 * Shows the list of teams and, once one is selected, a card with its details and a card with its
 * members. Clicks and typing go to the controller; its observables come back through the watchers
 * set in bindController, which rebuild the cards or update the name field and footer. The team
 * list stays for the life of the page, while the other two cards are replaced when the selected id
 * or name changes. Dialogs and saving are coroutines started with `spawn`, so the click handlers
 * return without waiting for them.
 */
#include "modules/teams/teams_view.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>

#include "controllers/glyph_codes.h"
#include "core/async.h"
#include "modules/common/admin_parts.h"
#include "modules/teams/team_dialogs.h"
#include "modules/teams/teams_controller.h"
#include "widgets/card_section.h"
#include "widgets/colors.h"
#include "widgets/content_frame.h"
#include "widgets/detail_body.h"
#include "widgets/detail_row.h"
#include "widgets/editable_text_field.h"
#include "widgets/icons.h"
#include "widgets/screen.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"
#include "widgets/watched_list_card.h"

namespace veltrix {

namespace {
// A team's division over its market, at the row's end; a narrow row cuts
// long names with "…" rather than past its edge.
QWidget* placeLines(const QString& division, const QString& market) {
  auto* place = new QWidget;
  auto* lines = new QVBoxLayout(place);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(0);
  for (const QString& text : {division, market}) {
    auto* line = new ElidingLabel(text, place);
    line->setObjectName(QStringLiteral("secondaryText"));
    line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lines->addWidget(line);
  }
  return place;
}
}  // namespace

// `controller_` refers to the object that `keep_` owns, so the view keeps its controller alive.
// The list, header and footer are built before the watchers are bound, as the watchers use them.
TeamsView::TeamsView(std::shared_ptr<TeamsController> controller, QWidget* parent)
    : DetailPage(QStringLiteral("teamsView"), parent), keep_(std::move(controller)), controller_(*keep_) {
  body_ = new DetailBody;
  body_->setObjectName(QStringLiteral("teamsLayout"));
  buildTeamList();
  body_->setCards({{{teamList_}, 3}}, {teamList_});

  setFrame(buildHeader(), body_, buildFooter());
  bindController();
  // The controller may already hold a selection when the page is built, so the cards are brought
  // in line with it here rather than at the next change.
  buildSelection();
  refreshFooter();
}

QWidget* TeamsView::buildHeader() {
  addTeam_ = filledIconButton(QStringLiteral("Add Team"), glyphs::plus);
  addTeam_->setObjectName(QStringLiteral("addTeamButton"));
  // A new controller is made for each click, so the dialog never opens with the values of an
  // earlier one.
  connect(addTeam_, &QPushButton::clicked, this, [this] { spawn(openAddTeamDialog(controller_.addTeamDialog())); });
  return buildDetailHeader(glyphs::teams, QStringLiteral("Teams"), addTeam_);
}

QWidget* TeamsView::buildTeamList() {
  teamList_ =
      new WatchedListCard(QStringLiteral("Select team"), nullptr, glyphs::teams, QStringLiteral("No teams available."));
  teamList_->setObjectName(QStringLiteral("teamList"));
  teamList_->setMinimumWidth(kListPaneMinimumWidth);
  teamList_->setLoadingMessage(QStringLiteral("Loading teams..."));
  teamList_->list()->setAccessibleName(QStringLiteral("Teams"));
  teamList_->watch<db::TeamListData>(
      controller_.getAvailableTeams(), [this](const std::vector<db::TeamListData>& rows) {
        // Replaced together with the rows and in the same order, because activation and marking
        // use a row's index to find its team here.
        teams_ = rows;
        teamList_->clearRows();
        for (const auto& team : rows) {
          QWidget* place = placeLines(team.divisionName, team.marketName);
          QWidget* row = listRow(glyphs::teams, team.teamName,
                                 {place, glyphLabel(glyphs::chevronRight, lookColors::bodyText, 16)});
          teamList_->addRow(
              row, team.teamName + QStringLiteral(", ") + team.divisionName + QStringLiteral(", ") + team.marketName);
        }
        // The rows were just rebuilt, so the highlight has to be set again.
        markSelectedRow();
      });
  connect(teamList_, &WatchedListCard::rowActivated, this, [this](int index) {
    // The index is checked against the current `teams_` before it is used, so one that is out of
    // range selects nothing.
    if (index >= 0 && index < static_cast<int>(teams_.size())) controller_.selectTeam(teams_[index]);
  });
  return teamList_;
}

// Finds the row by team id, since a new delivery can move the team to another index. A selected
// team that isn't listed yet, such as one just created, leaves no row marked until the list is
// delivered again.
void TeamsView::markSelectedRow() {
  const auto& selected = controller_.selectedTeam.get();
  QListView* list = teamList_->list();
  // The list may have no model yet, and the loop below would call `index` on it.
  if (!list->model()) return;
  for (int i = 0; i < static_cast<int>(teams_.size()); ++i) {
    if (selected && teams_[i].teamId == selected->teamId) {
      list->setCurrentIndex(list->model()->index(i, 0));
      return;
    }
  }
  list->clearSelection();
}

void TeamsView::buildSelection() {
  const auto& selected = controller_.selectedTeam.get();
  const std::int64_t id = selected ? selected->teamId : -1;
  const QString name = selected ? selected->teamName : QString();
  // A refreshed row with the same id and name keeps the cards, and with them the field and its
  // focus. The name counts because both card titles show it: renaming team 7 from "North" to
  // "South" rebuilds them. With a team selected, a card must also exist already; with none, id -1
  // needs no card.
  if (id == shownTeamId_ && name == shownTeamName_ && (detailCard_ || id < 0)) {
    markSelectedRow();
    return;
  }
  shownTeamId_ = id;
  shownTeamName_ = name;
  // Deleted later, not at once: the change may come from a signal of a widget inside this very
  // card, such as its name field, whose handler must be able to return first.
  if (detailCard_) detailCard_->deleteLater();
  if (memberList_) memberList_->deleteLater();
  detailCard_ = nullptr;
  memberList_ = nullptr;
  if (selected) {
    QWidget* detail = buildDetailCard(*selected);
    QWidget* members = buildMemberCard(*selected);
    body_->setCards({{{teamList_}, 3}, {{detail}, 4}, {{members}, 3}}, {teamList_, detail, members});
  } else {
    body_->setCards({{{teamList_}, 3}}, {teamList_});
  }
  markSelectedRow();
}

QWidget* TeamsView::buildDetailCard(const db::TeamListData& team) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 8, 16, 8);
  // Starts from the controller's text and edit state, not from `team`: selectTeam has already set
  // the name, and edit mode can still be on when another team is chosen.
  nameField_ = new EditableTextField(
      controller_.editedName(), QString(), 0, controller_.isEditing.get(),
      [this](const QString& text) { controller_.teamNameChanged(text); },
      [this](const QString&) { spawn(controller_.saveTeam()); });
  nameField_->lineEdit()->setAccessibleName(QStringLiteral("Team name"));
  // The mark for a changed name is taken over from the controller, so a rebuilt card starts in
  // step with it.
  nameItem_ = new DetailItem(QStringLiteral("Team name"), nameField_, controller_.nameChanged.get());
  column->addWidget(nameItem_);
  column->addWidget(cardDivider(body));
  // Names of the service's: cut with "…" rather than holding the card wider.
  column->addWidget(new DetailItem(QStringLiteral("Division"), new ElidingLabel(team.divisionName)));
  column->addWidget(new DetailItem(QStringLiteral("Market"), new ElidingLabel(team.marketName)));
  column->addWidget(cardDivider(body));
  // Both dates come from the controller's selected team, so this card is right only when built for
  // that team.
  column->addWidget(new DetailItem(QStringLiteral("Created"), new QLabel(controller_.displayDateCreated())));
  column->addWidget(new DetailItem(QStringLiteral("Last Updated"), new QLabel(controller_.displayDateUpdated())));
  column->addWidget(cardDivider(body));
  deleteTeam_ = new QPushButton(glyphIcon(glyphs::trash, material::red(), 16), QStringLiteral("Delete Team"), body);
  deleteTeam_->setObjectName(QStringLiteral("dangerButton"));
  deleteTeam_->setAccessibleName(QStringLiteral("Delete Team"));
  // The dialog's controller is made from the selection at the moment of the click; if there is
  // none it is null, which the opener accepts.
  connect(deleteTeam_, &QPushButton::clicked, this,
          [this] { spawn(openDeleteTeamDialog(controller_.deleteTeamDialog())); });
  column->addWidget(deleteTeam_, 0, Qt::AlignRight);
  column->addStretch(1);

  auto* editButton = new EditIcon([this] { controller_.toggleEditing(); });
  editButton->setAccessibleName(QStringLiteral("Edit team name"));
  editButton->setToolTip(QStringLiteral("Edit team name"));
  edit_ = editButton;
  auto* card = new CardSection(body, team.teamName, editButton);
  card->setObjectName(QStringLiteral("teamDetailCard"));
  detailCard_ = card;
  return card;
}

QWidget* TeamsView::buildMemberCard(const db::TeamListData& team) {
  addMember_ = filledIconButton(QStringLiteral("Add User"), glyphs::plus);
  addMember_->setObjectName(QStringLiteral("addMemberButton"));
  // `team` is copied into the handler, because the reference is to the selection's value, which
  // may have been replaced by the time of the click.
  connect(addMember_, &QPushButton::clicked, this,
          [this, team] { spawn(openAddMemberDialog(controller_.addMemberDialog(team))); });
  auto* card = new WatchedListCard(team.teamName + QStringLiteral(" Users"), addMember_, glyphs::teams,
                                   QStringLiteral("Selected team has no users."));
  card->setObjectName(QStringLiteral("memberList"));
  card->setLoadingMessage(QStringLiteral("Loading users..."));
  card->list()->setAccessibleName(QStringLiteral("Team members"));
  // Becomes null when the card is destroyed. `memberList_` couldn't serve here, as it may by then
  // point to the card of the next team.
  QPointer<WatchedListCard> guard(card);
  // The query is fixed to the team selected now; another team gets a new card with its own query.
  card->watch<db::TeamUserListData>(controller_.getTeamUserList(), [this, guard](const auto& rows) {
    if (!guard) return;
    members_ = rows;
    guard->clearRows();
    for (const auto& member : rows) {
      QToolButton* remove = removeRowButton(QStringLiteral("Remove user %1").arg(member.fullName));
      // Each handler keeps its own copy of the member, since the rows passed in need not outlast
      // this callback.
      connect(remove, &QToolButton::clicked, this,
              [this, member] { spawn(openDeleteMemberDialog(controller_.deleteMemberDialog(member))); });
      guard->addRow(listRow(glyphs::user, member.fullName, {remove}), member.fullName);
    }
  });
  memberList_ = card;
  return card;
}

ContentFooter* TeamsView::buildFooter() {
  // The first callback gives up the edit and restores the stored name, the second saves. saveTeam
  // checks `canSave` itself, so a press at the wrong moment sends nothing.
  return buildEditFooter(
      {.look = EditFooterLook::admin}, [this] { controller_.endEditing(); }, [this] { spawn(controller_.saveTeam()); });
}

void TeamsView::bindController() {
  controller_.selectedTeam.watch(this, [this](const auto&) { buildSelection(); });
  // Puts the controller's name back into a field that stays on screen, for example after an edit
  // is cancelled. The field is checked first because none exists until a team has been selected.
  controller_.nameFieldKey.watch(this, [this](const int&) {
    if (nameField_) nameField_->lineEdit()->setText(controller_.editedName());
  });
  controller_.isEditing.watch(this, [this](const bool& editing) {
    // Enabled before the focus is requested, since Qt gives no keyboard focus to a disabled
    // widget.
    if (nameField_) nameField_->setFieldEnabled(editing);
    if (editing && nameField_) nameField_->lineEdit()->setFocus();
    refreshFooter();
  });
  controller_.nameChanged.watch(this, [this](const bool& changed) {
    if (nameItem_) nameItem_->setDirty(changed);
  });
  // `canSave` and `isSaving` change on their own, without `isEditing`, so each needs its own
  // watcher to keep the footer current.
  controller_.canSave.watch(this, [this](const bool&) { refreshFooter(); });
  controller_.isSaving.watch(this, [this](const bool&) { refreshFooter(); });
  refreshFooter();
}

void TeamsView::refreshFooter() {
  // Reads the three flags together on every call, so the footer ends up right in whatever order
  // they change.
  showEditState({.editing = controller_.isEditing.get(),
                 .saving = controller_.isSaving.get(),
                 .canSave = controller_.canSave.get()});
}

// Once a widget of the page has had the focus, `focusWidget()` returns it, so coming back to the
// page doesn't move the keyboard to the list.
void TeamsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The page has no text input until a team is chosen: the list takes the
  // keyboard, so the arrows and Enter choose a team.
  if (!focusWidget()) teamList_->list()->setFocus(Qt::OtherFocusReason);
}

}  // namespace veltrix
