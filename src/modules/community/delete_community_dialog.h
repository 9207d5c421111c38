#pragma once
// The "Confirm Community Delete" dialog over its controller
// (delete_community_controller.h).

#include <memory>

#include <qcoro/qcorotask.h>

namespace veltrix {

class CommunityDeleteDialogController;

// Opens the dialog over its controller; after a deletion steps back when
// there is a page to go back to.
QCoro::Task<> openDeleteCommunityDialog(std::shared_ptr<CommunityDeleteDialogController> controller);

}  // namespace veltrix
