#pragma once
// The dialogs of a builder's divisions card: "Add Division" links the
// builder to a division of its market that the user may see, "Remove
// Division" removes such a link. Their state and saves are
// account_division_dialogs_controller.h.

#include <qcoro/qcorotask.h>

#include "database/organisation_rows.h"
#include "modules/builder/account_division_dialogs_controller.h"
#include "modules/common/community_common.h"
#include "modules/common/link_dialog.h"
#include "modules/common/page_controls.h"
#include "widgets/dialog_flow.h"

namespace veltrix {

QCoro::Task<> openAddDivisionDialog(db::AccountExpanded account);
QCoro::Task<> openDeleteAssignmentDialog(db::DivisionAccountConfigExpanded link);

}  // namespace veltrix
