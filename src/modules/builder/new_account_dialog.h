#pragma once
// The "Create new builder" dialog: a name, the market it belongs to, and
// optionally a division to link it to and a national builder. Its state and
// save are new_account_dialog_controller.h.

#include <qcoro/qcorotask.h>

#include "modules/builder/new_account_dialog_controller.h"
#include "modules/common/community_common.h"
#include "modules/common/page_controls.h"
#include "widgets/dialog_flow.h"

namespace veltrix {

QCoro::Task<> openNewAccountDialog();

}  // namespace veltrix
