#pragma once
// Deleting an external user's own account: asks the service, and on success
// forgets the session and empties the local database.

#include <QString>

#include <qcoro/qcorotask.h>

#include "core/observable.h"

namespace veltrix {

class DeleteAccountDialogController {
 public:
  static constexpr char kDefaultErrorMessage[] = "Failed to delete your account. Try again later.";

  Observable<bool> isDeleting{false};
  Observable<QString> errorMessage{QString()};

  // True when the account was deleted.
  QCoro::Task<bool> deleteAccount();
};

}  // namespace veltrix
