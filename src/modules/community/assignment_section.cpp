/*
 * Shows which teams and users are assigned to a community and runs the dialogs that add or remove
 * an assignment. Rows from the page controller's stream pass through assignmentEntries(), which
 * adds headings for the teams, and the card draws one line per entry. Assigning a user and
 * assigning a team share one dialog coroutine that a flag switches. In it the search field writes
 * the chosen hit to the dialog controller, and the field and the member list both watch that hit.
 * The page controller is reached through a plain pointer and must outlive the card.
 */
#include "modules/community/assignment_section.h"

#include "core/failure_log.h"
#include "modules/common/admin_parts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/async.h"
#include "model/assignment_type.h"
#include "modules/common/community_common.h"
#include "modules/common/page_controls.h"
#include "modules/community/community_detail_controller.h"
#include "widgets/colors.h"
#include "widgets/form_dropdowns.h"
#include "widgets/icons.h"
#include "widgets/theme.h"
#include "widgets/watched_list_card.h"

namespace veltrix {

namespace {
constexpr int kMemberIndent = 40;

// A suggestion back as the hit it was made from: its controller packs the
// hit's id and type into its value.
AssignmentSearchResult toHit(const Suggestion& suggestion) {
  // The list holds the id first and the type second, and the packing side must keep that order.
  // value() yields an empty QVariant for a missing position, so a short list gives 0 rather than
  // reading out of range.
  const QVariantList parts = suggestion.value.toList();
  return AssignmentSearchResultBuilder()
      .assignedEntityId(parts.value(0).toLongLong())
      .assignmentType(static_cast<AssignmentType>(parts.value(1).toInt()))
      .name(suggestion.name)
      .build();
}

QLabel* label(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

// noun is a singular that gets an s for the field's first text: "team" gives "teams" and "Search
// for team...". The flag teams selects the search and has to agree with noun.
SearchChooseField* buildSearchTypeAhead(const QString& noun,
                                        const std::shared_ptr<AssignmentDialogController>& controller, bool teams,
                                        QWidget* parent) {
  // Both callbacks hold the controller weakly; after it is gone a search returns no suggestions
  // and a pick is ignored.
  const std::weak_ptr<AssignmentDialogController> weak = controller;
  auto* field = new SearchChooseField(
      noun + QLatin1Char('s'), QStringLiteral("Search for ") + noun + QStringLiteral("..."), glyphs::teams,
      [weak, teams](QString text) -> QCoro::Task<std::vector<Suggestion>> {
        auto c = weak.lock();
        if (!c) co_return std::vector<Suggestion>{};
        auto searching = teams ? c->searchAssignmentTeam(text) : c->searchAssignmentUser(text);
        co_return co_await std::move(searching);
      },
      [weak](std::optional<Suggestion> s) {
        if (auto c = weak.lock()) {
          c->onSelectedAssignmentChanged(s ? std::optional<AssignmentSearchResult>(toHit(*s)) : std::nullopt);
        }
      },
      parent);
  field->setObjectName(QStringLiteral("assignmentSearch"));
  controller->chosenHit.watch(field, [field](const std::optional<AssignmentSearchResult>& hit) {
    field->setChoice(hit ? std::optional<QString>(hit->name()) : std::nullopt);
  });
  QTimer::singleShot(0, field, [field] { field->setFocus(); });
  return field;
}

// The members of the chosen team, read again whenever the choice changes.
QWidget* buildUserList(const std::shared_ptr<AssignmentDialogController>& controller, QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("teamUserList"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  // Counts the choices and is shared by the reads started from this list, so that a read can tell
  // whether it is still the latest.
  auto generation = std::make_shared<int>(0);
  const std::weak_ptr<AssignmentDialogController> weak = controller;
  const auto show = [column](const QList<QWidget*>& lines) {
    // takeAt() hands over only the layout item; the widget still belongs to the box. Both need
    // deleting, or old lines would stay in the box beside the new ones.
    while (QLayoutItem* item = column->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    for (QWidget* line : lines) column->addWidget(line);
  };
  const auto disabledLine = [box](const QString& text) { return secondaryLabel(text, box); };
  const auto refresh = [=](const std::optional<AssignmentSearchResult>& hit) {
    // Raised even when the choice is empty, so a read still running for the former team cannot
    // replace the hint below.
    const int current = ++*generation;
    if (!hit) {
      show({disabledLine(QStringLiteral("(Select a team above to see user list.)"))});
      return;
    }
    // The state is passed as parameters because this lambda is a coroutine: captures would live in
    // the closure, which is destroyed when refresh returns, while parameters are copied into the
    // coroutine's frame and survive the wait.
    auto load = [](QPointer<QWidget> guard, std::weak_ptr<AssignmentDialogController> weak,
                   std::shared_ptr<int> generation, int current,
                   std::function<void(const QList<QWidget*>&)> show) -> QCoro::Task<> {
      QWidget* box = guard.data();
      // Held until the coroutine ends, so the controller outlives the read even if the dialog
      // closes meanwhile.
      auto c = weak.lock();
      if (!c) co_return;
      std::vector<db::TeamUserListData> members;
      try {
        auto reading = c->getUsersForSelectedTeam();
        members = co_await std::move(reading);
      } catch (const std::exception& e) {
        logFailure(logCommunityPages, "Team members could not be read", std::current_exception());
      }
      // The box may have been destroyed or another team picked during the read. If team A started
      // with number 2 and team B with 3, A's late answer finds 2 against 3 and is dropped. After
      // the wait, nothing may touch box or call show before this test.
      if (!guard || current != *generation) co_return;
      if (members.empty()) {
        show({new QLabel(QStringLiteral("Team does not contain any users."), box)});
        co_return;
      }
      QList<QWidget*> lines;
      for (const auto& member : members) {
        auto* line = new QWidget(box);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new QLabel(member.fullName, line), 1);
        row->addWidget(compactChip(roleLabel(member.assignmentRole), line));
        lines << line;
      }
      show(lines);
    };
    spawn(load(QPointer<QWidget>(box), weak, generation, current, show));
  };
  // Draws the first state directly; later ones come through the watcher, which is tied to the box.
  refresh(controller->chosenHit.get());
  controller->chosenHit.watch(box, refresh);
  return box;
}

// The flag chooses the body: a team search with its member list, or a role dropdown with a user
// search. Saving is the same call without arguments for both, so it works from what the controller
// has stored.
QCoro::Task<> showAssignDialog(std::shared_ptr<AssignmentDialogController> controllerOfDialog, bool team) {
  DialogControllerScope<AssignmentDialogController> scope(std::move(controllerOfDialog));
  const auto controller = scope.shared();
  auto* body = new QWidget;
  body->setObjectName(team ? QStringLiteral("assignTeamBody") : QStringLiteral("assignUserBody"));
  body->setMinimumWidth(360);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 16, 16, 0);
  column->setSpacing(8);
  if (team) {
    column->addWidget(label(QStringLiteral("Team"), body));
    column->addWidget(buildSearchTypeAhead(QStringLiteral("team"), controller, true, body));
    column->addSpacing(8);
    column->addWidget(buildUserList(controller, body));
  } else {
    column->addWidget(label(QStringLiteral("Select role"), body));
    AssignmentDialogController* c = controller.get();
    auto* roles = buildRoleDropdown([c](AssignmentRole role) { c->onSelectedRoleChanged(role); }, body);
    roles->setAccessibleName(QStringLiteral("Select role"));
    column->addWidget(roles);
    column->addSpacing(16);
    column->addWidget(label(QStringLiteral("Add user"), body));
    column->addWidget(buildSearchTypeAhead(QStringLiteral("user"), controller, false, body));
  }
  StandardDialog dialog;
  dialog.title = team ? QStringLiteral("Assign Team") : QStringLiteral("Assign User");
  dialog.body = body;
  dialog.confirm = [controller]() { return controller->saveAssignment(); };
  auto showing = showStandardDialog(std::move(dialog), controller->state);
  co_await std::move(showing);
}

}  // namespace

QCoro::Task<> openUserAssignmentDialog(std::shared_ptr<AssignmentDialogController> controller) {
  auto showing = showAssignDialog(std::move(controller), false);
  co_await std::move(showing);
}

QCoro::Task<> openTeamAssignmentDialog(std::shared_ptr<AssignmentDialogController> controller) {
  auto showing = showAssignDialog(std::move(controller), true);
  co_await std::move(showing);
}

QCoro::Task<> openDeleteAssignmentDialog(std::shared_ptr<AssignmentDeleteDialogController> controllerOfDialog) {
  DialogControllerScope<AssignmentDeleteDialogController> scope(std::move(controllerOfDialog));
  const auto controller = scope.shared();
  const db::CommunityAssignmentUserData& row = controller->row;
  const QString& communityName = controller->communityName;
  // A team row also carries one member's data, so the type has to decide whose name is asked
  // about.
  const QString who = row.assignmentType == AssignmentType::team ? QStringLiteral("team \"%1\"").arg(row.teamName)
                                                                 : QStringLiteral("user \"%1\"").arg(row.fullName);
  auto* body = new QLabel(QStringLiteral("Are you sure you want to remove %1 from \"%2\".").arg(who, communityName));
  body->setObjectName(QStringLiteral("deleteAssignmentBody"));
  body->setAlignment(Qt::AlignCenter);
  body->setWordWrap(true);
  body->setContentsMargins(16, 16, 16, 0);
  body->setMinimumWidth(350);
  auto showing = showRemovalDialog(QStringLiteral("Delete Assignment"), body, controller->state,
                                   [controller] { return controller->deleteAssignment(); });
  co_await std::move(showing);
}

// Team rows come one per member and are grouped by assignment id. The rows user A, team 7 B, team
// 7 C, team 9 D give six entries: user A, heading 7, B, C, heading 9, D. Rows of one team
// assignment must not be split by another team's rows: the order 7, 9, 7 would give a second
// heading for 7. User rows in between do no harm, as they leave the remembered id alone.
std::vector<AssignmentEntry> assignmentEntries(const std::vector<db::CommunityAssignmentUserData>& rows) {
  std::vector<AssignmentEntry> entries;
  std::optional<std::int64_t> lastTeamAssignment;
  for (const auto& row : rows) {
    if (row.assignmentType != AssignmentType::team) {
      entries.push_back({AssignmentEntry::Kind::user, row});
      continue;
    }
    // An empty optional differs from any id, so the first team row gets its heading.
    if (lastTeamAssignment != row.communityAssignmentId) {
      entries.push_back({AssignmentEntry::Kind::team, row});
      lastTeamAssignment = row.communityAssignmentId;
    }
    // The row that opened the heading is a member too, so it is added here as well.
    entries.push_back({AssignmentEntry::Kind::member, row});
  }
  return entries;
}

WatchedListCard* buildAssignmentSection(CommunityDetailController& controller, QWidget* parent) {
  auto* actions = new QWidget;
  auto* row = new QHBoxLayout(actions);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  auto* assignTeam = addButton(QStringLiteral("Assign Team"), actions);
  assignTeam->setObjectName(QStringLiteral("assignTeamButton"));
  auto* assignUser = addButton(QStringLiteral("Assign User"), actions);
  assignUser->setObjectName(QStringLiteral("assignUserButton"));
  row->addWidget(assignTeam);
  row->addWidget(assignUser);
  auto* card =
      new WatchedListCard(QStringLiteral("Assignments"), actions, glyphs::teams,
                          QStringLiteral("This community currently has no teams or users assigned to it."), parent);
  card->setObjectName(QStringLiteral("assignmentsCard"));
  CommunityDetailController* page = &controller;
  QObject::connect(assignTeam, &QPushButton::clicked, card,
                   [page] { spawn(openTeamAssignmentDialog(page->assignmentDialog())); });
  QObject::connect(assignUser, &QPushButton::clicked, card,
                   [page] { spawn(openUserAssignmentDialog(page->assignmentDialog())); });
  card->watch<db::CommunityAssignmentUserData>(
      controller.getCommunityAssignmentStream(),
      [card, page](const std::vector<db::CommunityAssignmentUserData>& rows) {
        card->clearRows();
        for (const AssignmentEntry& entry : assignmentEntries(rows)) {
          const auto& r = entry.row;
          const QString name = r.fullName.trimmed();
          switch (entry.kind) {
            case AssignmentEntry::Kind::team: {
              auto* remove = removeRowButton(QStringLiteral("Remove team %1").arg(r.teamName));
              // r refers into a vector that lasts only for this loop, so the handler takes a copy.
              // It is the first member row of the team, whose assignment id the team's other rows
              // share.
              QObject::connect(remove, &QToolButton::clicked, card,
                               [r, page] { spawn(openDeleteAssignmentDialog(page->deleteAssignmentDialog(r))); });
              card->addRow(listRow(glyphs::teams, r.teamName, {remove}), QStringLiteral("Team ") + r.teamName);
              break;
            }
            case AssignmentEntry::Kind::member: {
              auto* chip = compactChip(roleLabel(r.assignmentRole));
              auto* spacer = new QWidget;
              // Members have no remove button of their own, as removal is offered on the team's
              // row; a blank 46 wide stands in its place after the chip.
              spacer->setFixedWidth(54 - 8);
              card->addRow(
                  listRow(glyphs::user, name, {chip, spacer}, kMemberIndent),
                  name + QStringLiteral(", ") + roleLabel(r.assignmentRole) + QStringLiteral(", team ") + r.teamName);
              break;
            }
            case AssignmentEntry::Kind::user: {
              auto* chip = compactChip(roleLabel(r.assignmentRole));
              auto* remove = removeRowButton(QStringLiteral("Remove user %1").arg(name));
              QObject::connect(remove, &QToolButton::clicked, card,
                               [r, page] { spawn(openDeleteAssignmentDialog(page->deleteAssignmentDialog(r))); });
              card->addRow(listRow(glyphs::user, name, {chip, remove}),
                           name + QStringLiteral(", ") + roleLabel(r.assignmentRole));
              break;
            }
          }
        }
      });
  return card;
}

}  // namespace veltrix
