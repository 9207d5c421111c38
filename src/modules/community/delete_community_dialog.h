#pragma once
// The "Confirm Community Delete" dialog over its controller
// (delete_community_controller.h).

#include <cstdint>

#include <qcoro/qcorotask.h>

namespace veltrix {

// Opens the dialog; after a deletion steps back when there is a page to go back to.
QCoro::Task<> openDeleteCommunityDialog(std::int64_t communityId);

}  // namespace veltrix
