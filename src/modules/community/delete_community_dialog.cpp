/*
 * Shows a confirmation whose confirm action runs the controller's deletion, and decides on the
 * navigation only after the dialog has ended.
 */
#include "modules/community/delete_community_dialog.h"

#include <QLabel>

#include "modules/community/delete_community_controller.h"
#include "widgets/dialog_flow.h"

namespace veltrix {

QCoro::Task<> openDeleteCommunityDialog(std::shared_ptr<CommunityDeleteDialogController> controllerOfDialog) {
  DialogControllerScope<CommunityDeleteDialogController> scope(std::move(controllerOfDialog));
  // The confirm lambda takes its own copy of this pointer, so the controller lives at least as
  // long as that lambda.
  const auto controller = scope.shared();
  auto* body = new QLabel(QStringLiteral("Are you sure you want to delete this community?\nThis action is permanent."));
  body->setObjectName(QStringLiteral("deleteCommunityBody"));
  body->setAlignment(Qt::AlignCenter);
  body->setContentsMargins(16, 16, 16, 0);
  StandardDialog dialog = removalDialog(QStringLiteral("Confirm Community Delete"), body,
                                        [controller]() { return controller->deleteCommunity(); });
  dialog.confirmLabel = QStringLiteral("Yes, delete");
  dialog.style = ConfirmStyle::destructive;
  auto showing = showStandardDialog(std::move(dialog), controller->state);
  co_await std::move(showing);
  // Reached after a cancel too; communityDeleted is still false then and nothing happens.
  controller->stepBackIfDeleted();
}

}  // namespace veltrix
