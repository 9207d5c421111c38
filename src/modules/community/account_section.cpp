/*
 * Builds the card that lists the builders linked to a community and runs its two dialogs. The page
 * controller's stream refills the card, and a button click asks that controller for a dialog
 * controller and spawns the matching coroutine. The coroutine builds the dialog's body, leaves the
 * confirm action to the dialog controller and waits for the dialog to close. Nothing here edits
 * the card after a save or removal; its rows change when the stream delivers a new list. The page
 * controller is held as a plain pointer, so it must outlive the card.
 */
#include "modules/community/account_section.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/async.h"
#include "modules/common/admin_parts.h"
#include "modules/common/org_common.h"
#include "modules/community/community_detail_controller.h"
#include "widgets/icons.h"
#include "widgets/watched_list_card.h"

namespace veltrix {

QCoro::Task<> openAddAccountDialog(std::shared_ptr<CommunityAccountAddDialogController> controllerOfDialog) {
  DialogControllerScope<CommunityAccountAddDialogController> scope(std::move(controllerOfDialog));
  const auto controller = scope.shared();
  // A reference into the controller, valid because the shared pointer above lives in the
  // coroutine's frame.
  const QString& communityName = controller->communityName;

  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("addBuilderBody"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 16, 16, 0);
  auto* prompt =
      new QLabel(QStringLiteral("Select a builder below to add to \"%1\"").arg(communityName.toHtmlEscaped()), body);
  prompt->setWordWrap(true);
  column->addWidget(prompt);
  column->addSpacing(24);
  auto* field = idNameChooser<CommunityAccountAddDialogController>(
      QStringLiteral("builders"), QStringLiteral("Search for builder"), glyphs::builders, controller,
      &CommunityAccountAddDialogController::searchAccount,
      [](CommunityAccountAddDialogController& c, std::optional<IdName> chosen) { c.onSelectedAccountChanged(chosen); },
      body);
  field->setObjectName(QStringLiteral("builderField"));
  column->addWidget(field);
  // A pick travels from the field through onSelectedAccountChanged() into chosenAccount, and this
  // watcher passes the stored value back to the field, so the field shows what would be saved.
  controller->chosenAccount.watch(field, [field](const std::optional<IdName>& chosen) {
    field->setChoice(chosen ? std::optional<QString>(chosen->name) : std::nullopt);
  });
  // The body is not in a dialog yet, so the focus request waits for the event loop. With the field
  // as context, the timer does nothing if the field is gone by then.
  QTimer::singleShot(0, field, [field] { field->setFocus(); });

  StandardDialog dialog;
  dialog.title = QStringLiteral("Add Builder");
  dialog.body = body;
  dialog.confirm = [controller]() { return controller->saveCommunityAccount(); };
  auto showing = showStandardDialog(std::move(dialog), controller->state);
  co_await std::move(showing);
}

QCoro::Task<> openDeleteCommunityAccountDialog(
    std::shared_ptr<CommunityAccountDeleteDialogController> controllerOfDialog) {
  DialogControllerScope<CommunityAccountDeleteDialogController> scope(std::move(controllerOfDialog));
  const auto controller = scope.shared();
  const db::CommunityAccountExpanded& row = controller->row;
  auto* body = new QLabel(QStringLiteral("Confirm removal of %1 from %2.")
                              .arg(inPrimaryColor(row.accountName), inPrimaryColor(row.communityName)));
  body->setObjectName(QStringLiteral("removeBuilderBody"));
  body->setWordWrap(true);
  // Fixing the format makes the label parse the text as HTML instead of guessing from its content.
  body->setTextFormat(Qt::RichText);
  body->setContentsMargins(16, 16, 16, 0);
  auto showing = showRemovalDialog(QStringLiteral("Remove Builder"), body, controller->state,
                                   [controller] { return controller->deleteCommunityAccount(); });
  co_await std::move(showing);
}

WatchedListCard* buildAccountSection(CommunityDetailController& controller, QWidget* parent) {
  auto* add = addButton(QStringLiteral("Add Builder"));
  add->setObjectName(QStringLiteral("addBuilderButton"));
  auto* card = new WatchedListCard(QStringLiteral("Builders"), add, glyphs::builders,
                                   QStringLiteral("This community currently has no builders attached to it."), parent);
  card->setObjectName(QStringLiteral("buildersCard"));
  CommunityDetailController* page = &controller;
  // Using the card as context ends the connection when the card is destroyed.
  QObject::connect(add, &QPushButton::clicked, card, [page] { spawn(openAddAccountDialog(page->addAccountDialog())); });
  // Shared by the stream callback, which overwrites it, and the activation handler, which reads
  // it; both lambdas keep it alive.
  auto rows = std::make_shared<std::vector<db::CommunityAccountExpanded>>();
  card->watch<db::CommunityAccountExpanded>(
      controller.getCommunityAccountStream(),
      [card, rows, page](const std::vector<db::CommunityAccountExpanded>& links) {
        *rows = links;
        card->clearRows();
        for (const auto& link : links) {
          auto* remove = removeRowButton(QStringLiteral("Remove builder %1").arg(link.accountName));
          // The link is copied into the handler, because the delivered vector may be gone by the
          // time of a click.
          QObject::connect(remove, &QToolButton::clicked, card,
                           [link, page] { spawn(openDeleteCommunityAccountDialog(page->removeAccountDialog(link))); });
          card->addRow(listRow(glyphs::builders, link.accountName, {remove}), link.accountName);
        }
      });
  // The index is taken as a position in the last delivered list, so index 2 opens the account of
  // the third link.
  QObject::connect(card, &WatchedListCard::rowActivated, card, [rows](int index) {
    if (index < 0 || index >= static_cast<int>(rows->size())) return;
    pushRoute(QStringLiteral("/accounts/detail"),
              QVariant::fromValue<qlonglong>((*rows)[static_cast<std::size_t>(index)].accountId));
  });
  return card;
}

}  // namespace veltrix
