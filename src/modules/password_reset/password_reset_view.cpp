/*
 * Builds a page of two layers in a stack, the form and the confirmation, and ties them to the
 * controller. Typing and button presses go to the controller; its observables come back as the
 * busy and enabled states, the error line and the layer in front. The constructor's order matters:
 * the stack must exist before the layers are added, and the binding comes last because it uses
 * widgets from both.
 */
#include "modules/password_reset/password_reset_view.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/async.h"
#include "modules/common/session_page.h"
#include "modules/password_reset/password_reset_controller.h"
#include "widgets/content_frame.h"
#include "widgets/icons.h"
#include "widgets/small_controls.h"

namespace veltrix {

PasswordResetView::PasswordResetView(std::shared_ptr<PasswordResetController> controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("passwordResetView"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new ContentAppBar(QStringLiteral("Reset Password"), false, this, true));
  stack_ = new QStackedWidget(this);
  column->addWidget(stack_, 1);
  buildForm();
  buildSentMessage();
  bindController();
}

void PasswordResetView::buildForm() {
  auto* form = new QWidget;
  auto* fields = new QVBoxLayout(form);
  fields->setSpacing(16);
  fields->addWidget(promptText(
      QStringLiteral("To reset your password, fill in your email below. We will email you instructions on how to "
                     "reset it."),
      form));
  email_ = iconField(QStringLiteral("Email"), glyphs::email, false, form);
  email_->setObjectName(QStringLiteral("email"));
  fields->addWidget(email_);
  error_ = errorLine(form);
  fields->addWidget(error_);
  auto* divider = new QFrame(form);
  divider->setFrameShape(QFrame::HLine);
  fields->addWidget(divider);
  send_ = addFormButton(fields, QStringLiteral("Send Reset"), QStringLiteral("sendResetButton"), form);
  fields->addStretch(1);
  // Added first, so the form is index 0; the switch on the sent flag and showsSentMessage rely on
  // this.
  stack_->addWidget(centredColumn(form, 0.8));
}

void PasswordResetView::buildSentMessage() {
  auto* sent = new QWidget;
  auto* sentColumn = new QVBoxLayout(sent);
  sentColumn->addStretch(1);
  sentColumn->addWidget(glyphLabel(glyphs::check, QColor::fromRgba(0xFF4CAF50), 48, 0, sent), 0, Qt::AlignHCenter);
  auto* message =
      promptText(QStringLiteral("An email with instructions to complete the password reset have been sent."), sent);
  message->setAlignment(Qt::AlignCenter);
  sentColumn->addWidget(message);
  return_ = new QPushButton(QStringLiteral("Return to login"), sent);
  return_->setObjectName(QStringLiteral("returnToLogin"));
  return_->setAccessibleName(return_->text());
  sentColumn->addWidget(return_, 0, Qt::AlignHCenter);
  sentColumn->addStretch(1);
  // Becomes index 1, the layer shown once the request has been accepted.
  stack_->addWidget(centredColumn(sent, 0.8));
  connect(return_, &QPushButton::clicked, this, [this] {
    if (auto controller = controller_.lock()) controller->returnToLogin();
  });
}

void PasswordResetView::bindController() {
  const auto shared = controller_.lock();
  // With a null controller the page is still built but stays unconnected.
  if (!shared) return;
  // The watchers below hang on the controller's own observables and run while it exists, so a
  // plain pointer will do. Capturing the shared one would make the controller keep itself alive.
  PasswordResetController* controller = shared.get();
  connect(email_, &QLineEdit::textChanged, this, [weak = controller_](const QString& text) {
    if (const auto controller = weak.lock()) controller->updateResetButton(text);
  });
  // Shared by the button and the Enter key, so both start the request in the same way.
  const auto send = [weak = controller_] {
    if (const auto controller = weak.lock()) spawn(controller->resetPassword());
  };
  connect(send_, &QPushButton::clicked, this, send);
  // Enter in the field presses the form's button (ignored while disabled).
  connect(email_, &QLineEdit::returnPressed, this, [this, send] {
    if (send_->isEnabled()) send();
  });
  const auto refresh = [this, controller] {
    send_->setBusy(controller->busy.get());
    send_->setEnabled(controller->resetEnabled.get());
    // The field is locked while a request runs, so the address on screen stays the one that was
    // sent.
    email_->setEnabled(!controller->busy.get());
  };
  controller->busy.watch(this, [refresh](const bool&) { refresh(); });
  controller->resetEnabled.watch(this, [refresh](const bool&) { refresh(); });
  controller->errorText.watch(this, [this](const QString& text) { showError(error_, text); });
  controller->sent.watch(this, [this](const bool& sent) { stack_->setCurrentIndex(sent ? 1 : 0); });
  // Takes over the state the controller already has, without waiting for a change: with no address
  // typed, the button starts out disabled.
  refresh();
  stack_->setCurrentIndex(controller->sent.get() ? 1 : 0);
}

bool PasswordResetView::showsSentMessage() const { return stack_->currentIndex() == 1; }

}  // namespace veltrix
