#pragma once
// The "Create new builder" dialog: a name, the market it belongs to, and
// optionally a division to link it to and a national builder. Its state and
// save are new_account_dialog_controller.h.

#include <memory>

#include <qcoro/qcorotask.h>

#include "modules/builder/new_account_dialog_controller.h"
#include "modules/common/community_common.h"
#include "modules/common/page_controls.h"
#include "widgets/dialog_flow.h"

namespace veltrix {

// Opens the dialog over its controller; completes once it has closed.
QCoro::Task<> openNewAccountDialog(std::shared_ptr<NewAccountDialogController> controller);

}  // namespace veltrix
