#pragma once
// The "Add user" dialog over its controller (user_add_dialog_controller.h):
// find an account of the organisation's directory, create the user from it,
// and hand the new user to whoever opened the dialog.

#include <memory>

#include <qcoro/qcorotask.h>

#include "modules/users/user_add_dialog_controller.h"

namespace veltrix {

// Opens the dialog; completes when it has closed and the controller has
// handed on the new user, if any.
QCoro::Task<> openAddUserDialog(std::shared_ptr<UserAddDialogController> controller);

}  // namespace veltrix
