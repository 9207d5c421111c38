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

// Opens the dialog; from a builder's page with its builder and market preset.
QCoro::Task<> openNewCommunityDialog(bool navigateOnSave, std::optional<std::int64_t> accountId = std::nullopt,
                                     std::optional<std::int64_t> marketId = std::nullopt);

}  // namespace veltrix
