#pragma once
// The state of the "Add Market" dialog of the market page: a market from its
// name, stored locally at once (the market list watches the table).

#include <qcoro/qcorotask.h>

#include "modules/common/name_dialog_controller.h"

namespace veltrix {

class NewMarketDialogController : public NameDialogController {
 public:
  void onMarketNameChanged(const QString& text) { onNameChanged(text); }
  QCoro::Task<bool> saveNewMarket();
};

}  // namespace veltrix
