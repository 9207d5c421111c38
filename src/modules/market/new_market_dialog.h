#pragma once
// The "Add Market" dialog of the market page: a market from its name,
// stored locally at once (the market list watches the table); its state and
// save are new_market_dialog_controller.h.

#include <qcoro/qcorotask.h>

#include "modules/common/name_dialog.h"
#include "modules/market/new_market_dialog_controller.h"

namespace veltrix {

QCoro::Task<> openAddMarketDialog();

}  // namespace veltrix
