#pragma once
// The dialogs of a builder's divisions card: "Add Division" links the
// builder to a division of its market that the user may see, "Remove
// Division" removes such a link. Their state and saves are
// account_division_dialogs_controller.h.

#include <memory>

#include <qcoro/qcorotask.h>

#include "database/organisation_rows.h"
#include "modules/builder/account_division_dialogs_controller.h"
#include "modules/common/community_common.h"
#include "modules/common/link_dialog.h"
#include "modules/common/page_controls.h"
#include "widgets/dialog_flow.h"

namespace veltrix {

// The openers, each over its dialog's controller; each completes when its
// dialog has closed.
QCoro::Task<> openAddDivisionDialog(std::shared_ptr<AccountDivisionAddDialogController> controller);
QCoro::Task<> openDeleteAssignmentDialog(std::shared_ptr<AccountDivisionRemoveDialogController> controller);

}  // namespace veltrix
