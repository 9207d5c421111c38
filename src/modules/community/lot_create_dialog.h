#pragma once
// The dialog that creates one lot, or a range of up to 333 numbered lots,
// while offline, over its controller (lot_create_dialog_controller.h).
//
// `openCreateLotDialog` yields the external id of the single lot it
// created (empty after a cancel or a range), so that the lot grid, which
// opens it with `navigateAfterCreate` false, can scroll to that lot. The
// opener makes the controller over its own services (`forCommunity`).

#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

#include "modules/common/page_controls.h"
#include "modules/community/lot_create_dialog_controller.h"
#include "widgets/dialog_flow.h"
#include "widgets/search_choose_field.h"

namespace veltrix {

// Opens the dialog over its controller; with `navigateAfterCreate` the
// controller opens what was created afterwards (`openCreated`).
QCoro::Task<QString> openCreateLotDialog(std::shared_ptr<LotCreateDialogController> controller,
                                         bool navigateAfterCreate);

}  // namespace veltrix
