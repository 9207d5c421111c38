#pragma once
// The dialog that creates a community online with its name, market and
// first builder; its state and save are new_community_dialog_controller.h.

#include <cstdint>
#include <optional>

#include <qcoro/qcorotask.h>

#include "modules/common/community_common.h"
#include "modules/common/page_controls.h"
#include "modules/community/new_community_dialog_controller.h"
#include "widgets/dialog_flow.h"
#include "widgets/search_choose_field.h"

namespace veltrix {

// Opens the dialog over its controller once its presets are read
// (`NewCommunityDialogController::withPresets`); completes once it has closed.
QCoro::Task<> openNewCommunityDialog(QCoro::Task<std::shared_ptr<NewCommunityDialogController>> presetting);

}  // namespace veltrix
