#pragma once
// The "New Division" dialog of the division page: a division from its name,
// stored locally at once and handed back so the page can select it (its
// state and save are new_division_dialog_controller.h).

#include <optional>

#include <qcoro/qcorotask.h>

#include "database/org_tables.h"
#include "modules/common/name_dialog.h"
#include "modules/division/new_division_dialog_controller.h"

namespace veltrix {

// The created division, once the dialog has closed; nothing when none was created.
QCoro::Task<std::optional<db::DivisionData>> openAddDivisionDialog();

}  // namespace veltrix
