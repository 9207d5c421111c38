/*
 * Opens the dialogs that link a builder to a division and remove such a link. Adding just fills in
 * the texts, names and icon for the general link dialog; removal builds its own sentence and
 * passes it to the general removal dialog. Both coroutines finish when the dialog they await does.
 */
#include "modules/builder/account_division_dialogs.h"

#include <QLabel>

#include "modules/common/admin_parts.h"
#include "modules/common/org_common.h"
#include "modules/common/page_controls.h"
#include "widgets/icons.h"
#include "widgets/screen.h"

namespace veltrix {

namespace {
constexpr int kPhoneBodyHeight = 250;
constexpr int kRemoveWidth = 350;
constexpr int kRemovePhoneHeight = 150;
}  // namespace

QCoro::Task<> openAddDivisionDialog(std::shared_ptr<AccountDivisionAddDialogController> controller) {
  LinkDialogLook look;
  look.title = QStringLiteral("Add Division");
  look.bodyName = QStringLiteral("addDivisionBody");
  look.caption = QStringLiteral("Division");
  look.things = QStringLiteral("divisions");
  look.hint = QStringLiteral("Search for division");
  look.icon = glyphs::divisions;
  look.fieldName = QStringLiteral("divisionField");
  look.fieldAccessibleName = QStringLiteral("Division");
  look.noneLeft = QStringLiteral("All possible divisions are already assigned.");
  look.noneLeftName = QStringLiteral("noDivisionsLeft");
  look.phoneHeight = kPhoneBodyHeight;
  auto opening = openLinkDialog(std::move(controller), std::move(look));
  co_await std::move(opening);
}

QCoro::Task<> openDeleteAssignmentDialog(std::shared_ptr<AccountDivisionRemoveDialogController> controllerOfDialog) {
  DialogControllerScope<AccountDivisionRemoveDialogController> scope(std::move(controllerOfDialog));
  // Taken from the scope, since the parameter has been moved from.
  const auto controller = scope.shared();
  // A reference into the controller, valid because the shared pointer above is held to the end.
  const db::DivisionAccountConfigExpanded& link = controller->divisionConfig;
  // Both names go into one arg call, which fills the places in a single pass: a division name
  // containing "%2" stays as written.
  auto* body = new QLabel(QStringLiteral("Confirm removal of division %1 from %2.")
                              .arg(inPrimaryColor(link.divisionName), inPrimaryColor(link.accountName)));
  body->setObjectName(QStringLiteral("removeDivisionBody"));
  body->setWordWrap(true);
  body->setTextFormat(Qt::RichText);
  body->setContentsMargins(16, 16, 16, 0);
  if (Screen::isPhone()) {
    // On a phone the height is fixed and the width left to the dialog; elsewhere it is the other
    // way round.
    body->setFixedHeight(kRemovePhoneHeight);
  } else {
    body->setFixedWidth(kRemoveWidth);
    // The dialog sizes itself by its body's hint: the sentence's lines at this width.
    body->ensurePolished();
    body->setMinimumHeight(body->heightForWidth(kRemoveWidth));
  }
  // The callback holds its own shared pointer, so the controller lasts as long as the removal can
  // be called.
  auto showing = showRemovalDialog(QStringLiteral("Remove Division"), body, controller->state,
                                   [controller] { return controller->removeDivision(); });
  co_await std::move(showing);
}

}  // namespace veltrix
