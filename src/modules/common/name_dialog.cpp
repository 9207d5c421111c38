/*
 * Shows a single text field over a NameDialogController and waits for the standard dialog flow to
 * end. Typing goes to the controller, which sets the state of the confirm button; confirming runs
 * saveName(), and finish() comes last.
 */
#include "modules/common/name_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "modules/common/page_controls.h"
#include "widgets/dialog_flow.h"

namespace veltrix {

namespace {

// The name field (focused, limited) above the error line of the dialog's flow.
QWidget* buildNameDialogBody(const std::shared_ptr<NameDialogController>& controller) {
  const NameDialogTexts& texts = controller->texts;
  auto* body = new QWidget;
  body->setObjectName(texts.bodyName);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 16, 16, 0);
  column->addWidget(new QLabel(texts.label, body));
  auto* name = new QLineEdit(body);
  name->setObjectName(QStringLiteral("nameField"));
  name->setAccessibleName(texts.label);
  name->setMaxLength(texts.maxLength);
  if (texts.fieldHeight > 0) name->setFixedHeight(texts.fieldHeight);
  column->addWidget(name);
  // The error line of the dialog flow stands below the body.
  column->addSpacing(24);
  // The connection lasts as long as the widgets, so it holds the controller weakly and text
  // changed after the controller is gone is ignored.
  const std::weak_ptr<NameDialogController> weak = controller;
  QObject::connect(name, &QLineEdit::textChanged, body, [weak](const QString& text) {
    if (auto c = weak.lock()) c->onNameChanged(text);
  });
  // Focus waits for the event loop because the body is not in a dialog yet. With the field as
  // context, the call is dropped if the field is deleted first.
  QTimer::singleShot(0, name, [name] { name->setFocus(); });
  return body;
}

}  // namespace

QCoro::Task<> openNameDialog(std::shared_ptr<NameDialogController> controllerOfDialog) {
  DialogControllerScope<NameDialogController> scope(std::move(controllerOfDialog));
  // The parameter was moved into the scope, so the controller is taken from there from here on.
  const auto controller = scope.shared();
  StandardDialog dialog;
  dialog.title = controller->texts.title;
  dialog.body = buildNameDialogBody(controller);
  dialog.confirm = [controller]() { return controller->saveName(); };
  auto showing = showStandardDialog(std::move(dialog), controller->state);
  co_await std::move(showing);
  controller->finish();
}

}  // namespace veltrix
