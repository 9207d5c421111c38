/*
 * Builds the card that lists a community's aliases and runs the dialogs opened from it. One
 * coroutine serves both creating and renaming, and picks its layout and texts by whether its
 * controller holds an alias. Typed text goes to the dialog controller on each change, and
 * confirming calls that controller, which does the saving. The card is refilled from the page
 * controller's stream, and a double click looks up the alias in a copy of the last list. The page
 * controller must outlive the card, which reaches it through a plain pointer.
 */
#include "modules/community/alias_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/async.h"
#include "modules/common/community_common.h"
#include "modules/common/page_controls.h"
#include "modules/community/community_detail_controller.h"
#include "widgets/icons.h"
#include "widgets/watched_list_card.h"

namespace veltrix {

namespace {
constexpr int kAliasLimit = 100;
}  // namespace

QCoro::Task<> openAliasDialog(std::shared_ptr<AliasDialogController> controller) {
  // The scope gets a copy of the pointer here, so the parameter stays usable and keeps the
  // controller alive in the coroutine's frame until the dialog has closed.
  DialogControllerScope<AliasDialogController> scope(controller);
  const bool editing = controller->alias.has_value();
  auto* body = new QWidget;
  body->setObjectName(editing ? QStringLiteral("editAliasBody") : QStringLiteral("createAliasBody"));
  auto* field = new QLineEdit(body);
  field->setObjectName(QStringLiteral("aliasNameField"));
  field->setMinimumHeight(40);
  if (editing) {
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(16, 16, 16, 0);
    row->addWidget(new QLabel(QStringLiteral("Alias name:"), body));
    row->addSpacing(16);
    field->setFixedWidth(300);
    // Filled before textChanged is connected further down, so the starting name is not reported as
    // a change; the controller already holds it.
    field->setText(controller->aliasName());
    field->setAccessibleName(QStringLiteral("Alias name"));
    row->addWidget(field);
  } else {
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 0);
    auto* text = new QLabel(
        QStringLiteral("Enter an alternate name for this community. Aliases must be unique within a market."), body);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addSpacing(24);
    field->setPlaceholderText(QStringLiteral("New alias name"));
    field->setAccessibleName(QStringLiteral("New alias name"));
    // Applies to typing and pasting alike: text past 100 characters is cut off.
    field->setMaxLength(kAliasLimit);
    // A leading run of white space cannot be entered.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^(\\S.*)?$")), field));
    column->addWidget(field);
    body->setMinimumWidth(300);
  }
  // The field's handler holds the controller weakly, so a field that outlives the dialog does not
  // keep it alive, and a late change is ignored once it is gone.
  const std::weak_ptr<AliasDialogController> weak = controller;
  QObject::connect(field, &QLineEdit::textChanged, field, [weak](const QString& text) {
    if (auto c = weak.lock()) c->onAliasNameChanged(text);
  });
  // Deferred to the event loop, since the body has not been put into a dialog yet.
  QTimer::singleShot(0, field, [field] { field->setFocus(); });
  StandardDialog dialog;
  dialog.title = editing ? QStringLiteral("Edit Alias") : QStringLiteral("Create Alias");
  dialog.body = body;
  dialog.enabledWhileSaving = true;
  dialog.confirm = [controller]() { return controller->saveAlias(); };
  auto showing = showStandardDialog(std::move(dialog), controller->state);
  co_await std::move(showing);
}

QCoro::Task<> openDeleteAliasDialog(std::shared_ptr<AliasDeleteDialogController> controllerOfDialog) {
  DialogControllerScope<AliasDeleteDialogController> scope(std::move(controllerOfDialog));
  const auto controller = scope.shared();
  // arg() with two strings fills both places in one pass, so a %2 inside an alias name is left as
  // typed.
  auto* body = new QLabel(QStringLiteral("Are you sure you want to remove alias \"%1\" from %2.")
                              .arg(controller->alias.aliasName, controller->communityName));
  body->setObjectName(QStringLiteral("deleteAliasBody"));
  body->setAlignment(Qt::AlignCenter);
  body->setWordWrap(true);
  body->setContentsMargins(16, 16, 16, 0);
  body->setMinimumWidth(300);
  auto showing = showRemovalDialog(QStringLiteral("Delete Alias"), body, controller->state,
                                   [controller] { return controller->deleteAlias(); });
  co_await std::move(showing);
}

WatchedListCard* buildAliasSection(CommunityDetailController& controller, QWidget* parent) {
  auto* add = addButton(QStringLiteral("New Alias"));
  add->setObjectName(QStringLiteral("newAliasButton"));
  auto* card = new WatchedListCard(QStringLiteral("Aliases"), add, glyphs::at,
                                   QStringLiteral("This community currently has no aliases attached to it."), parent);
  card->setObjectName(QStringLiteral("aliasesCard"));
  CommunityDetailController* page = &controller;
  QObject::connect(add, &QPushButton::clicked, card, [page] { spawn(openAliasDialog(page->newAliasDialog())); });
  // Holds the last delivered aliases for the rename handler; both lambdas share ownership.
  auto rows = std::make_shared<std::vector<db::CommunityAliasData>>();
  card->watch<db::CommunityAliasData>(
      controller.getCommunityAliasStream(), [card, rows, page](const std::vector<db::CommunityAliasData>& aliases) {
        *rows = aliases;
        card->clearRows();
        for (const auto& alias : aliases) {
          auto* remove = removeRowButton(QStringLiteral("Delete alias %1").arg(alias.aliasName));
          // The alias is captured by value, because the loop variable refers into a vector that
          // may be gone when the button is clicked.
          QObject::connect(remove, &QToolButton::clicked, card,
                           [alias, page] { spawn(openDeleteAliasDialog(page->deleteAliasDialog(alias))); });
          card->addRow(listRow(glyphs::at, alias.aliasName, {remove}), alias.aliasName);
        }
      });
  // A double click renames; Enter on the current row does the same for the keyboard.
  const auto edit = [rows, page](int index) {
    // Refuses an index outside the last list, such as -1, before it is used.
    if (index < 0 || index >= static_cast<int>(rows->size())) return;
    spawn(openAliasDialog(page->editAliasDialog((*rows)[static_cast<std::size_t>(index)])));
  };
  QObject::connect(card, &WatchedListCard::rowDoubleClicked, card, edit);
  card->setEnterDoubleClicks(true);
  return card;
}

}  // namespace veltrix
