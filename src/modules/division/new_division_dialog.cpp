/*
 * Runs the "New Division" dialog from opening to closing, feeding typed text to a controller whose
 * save fills the division handed back to the caller.
 */
#include "modules/division/new_division_dialog.h"

#include "modules/common/community_common.h"
#include "modules/common/page_controls.h"

namespace veltrix {

namespace {
constexpr int kNameLimit = 100;
}  // namespace

QCoro::Task<std::optional<db::DivisionData>> openAddDivisionDialog() {
  DialogControllerScope<NewDivisionDialogController> scope(std::make_shared<NewDivisionDialogController>());
  const auto controller = scope.shared();
  // The text handler holds the controller weakly, so the body does not keep it alive, while
  // confirm holds it strongly for the save.
  const std::weak_ptr<NewDivisionDialogController> weak = controller;
  StandardDialog dialog;
  dialog.title = QStringLiteral("New Division");
  dialog.body = buildNameDialogBody({QStringLiteral("newDivisionBody"), QStringLiteral("Enter a new division name"), kNameLimit},
                                    [weak](const QString& text) {
                                      if (auto c = weak.lock()) c->onDivisionNameChanged(text);
                                    });
  dialog.confirm = [controller]() { return controller->saveNewDivision(); };
  auto showing = showStandardDialog(std::move(dialog), controller->state);
  co_await std::move(showing);
  // Read only after the dialog has closed; it is still empty if no save stored a division.
  co_return controller->createdDivision;
}

}  // namespace veltrix
