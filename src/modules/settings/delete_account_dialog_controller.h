#pragma once
// Deleting an external user's own account: asks the service, and on success
// forgets the session and empties the local database.

#include <QString>

#include <qcoro/qcorotask.h>

#include "controllers/dialog_save.h"

namespace veltrix {

class DeleteAccountDialogController {
 public:
  static constexpr char kDefaultErrorMessage[] = "Failed to delete your account. Try again later.";

  // Saving while the request is on its way; the error line the dialog shows.
  DialogState state;

  // True when the account was deleted.
  QCoro::Task<bool> deleteAccount();
};

}  // namespace veltrix
