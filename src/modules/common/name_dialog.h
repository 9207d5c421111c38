#pragma once
// The small dialogs that create a record from a name alone (a division, a
// market): the name field above the error line, under the title its
// controller's texts give. Their state and save are name_dialog_controller.h.

#include <memory>

#include <qcoro/qcorotask.h>

#include "modules/common/name_dialog_controller.h"

namespace veltrix {

// Shows the dialog over its controller; completes once it has closed, after
// the controller was told so (`finish`).
QCoro::Task<> openNameDialog(std::shared_ptr<NameDialogController> controller);

}  // namespace veltrix
