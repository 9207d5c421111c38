#pragma once
// The password-reset page's state: the e-mail address and the request that
// has the service send reset instructions.

#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

#include "core/observable.h"

namespace veltrix {

inline const QString kPasswordResetDefaultError =
    QStringLiteral("Failed to send password reset. Please try again later.");

class PasswordResetController : public std::enable_shared_from_this<PasswordResetController> {
 public:
  Observable<QString> errorText{QString()};
  Observable<bool> resetEnabled{false};
  Observable<bool> busy{false};
  Observable<bool> sent{false};

  // The e-mail field changed; returns the new flag.
  bool updateResetButton(const QString& email);
  const QString& email() const { return email_; }
  // Ignored unless an address was typed and no request runs.
  QCoro::Task<> resetPassword();
  // Back to the sign-in page, once the mail is on its way.
  void returnToLogin();

 private:
  QString email_;
};

}  // namespace veltrix
