#pragma once
// The "Add Market" dialog of the market page: a market from its name,
// stored locally at once (the market list watches the table).

#include <qcoro/qcorotask.h>

#include "modules/common/name_dialog.h"

namespace veltrix {

class NewMarketDialogController : public NameDialogController {
 public:
  void onMarketNameChanged(const QString& text) { onNameChanged(text); }
  QCoro::Task<bool> saveNewMarket();
};

QCoro::Task<> openAddMarketDialog();

}  // namespace veltrix
