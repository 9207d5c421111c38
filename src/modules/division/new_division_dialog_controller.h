#pragma once
// The state of the "New Division" dialog of the division page: a division
// from its name, stored locally at once and kept so the page can select it.

#include <optional>

#include <qcoro/qcorotask.h>

#include "database/org_tables.h"
#include "modules/common/name_dialog_controller.h"

namespace veltrix {

class NewDivisionDialogController : public NameDialogController {
 public:
  std::optional<db::DivisionData> createdDivision;

  void onDivisionNameChanged(const QString& text) { onNameChanged(text); }
  QCoro::Task<bool> saveNewDivision();
};

}  // namespace veltrix
