#pragma once
// The "New Division" dialog of the division page: a division from its name,
// stored locally at once and handed back so the page can select it.

#include <optional>

#include <qcoro/qcorotask.h>

#include "database/org_tables.h"
#include "modules/common/name_dialog.h"

namespace veltrix {

class NewDivisionDialogController : public NameDialogController {
 public:
  std::optional<db::DivisionData> createdDivision;

  void onDivisionNameChanged(const QString& text) { onNameChanged(text); }
  QCoro::Task<bool> saveNewDivision();
};

// The created division, once the dialog has closed; nothing when none was created.
QCoro::Task<std::optional<db::DivisionData>> openAddDivisionDialog();

}  // namespace veltrix
