#include "modules/common/name_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace veltrix {

QWidget* buildNameDialogBody(const NameFieldSpec& spec, std::function<void(const QString&)> changed) {
  auto* body = new QWidget;
  body->setObjectName(spec.objectName);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 16, 16, 0);
  column->addWidget(new QLabel(spec.label, body));
  auto* name = new QLineEdit(body);
  name->setObjectName(QStringLiteral("nameField"));
  name->setAccessibleName(spec.label);
  name->setMaxLength(spec.maxLength);
  if (spec.fieldHeight > 0) name->setFixedHeight(spec.fieldHeight);
  column->addWidget(name);
  // The error line of the dialog flow stands below the body.
  column->addSpacing(24);
  QObject::connect(name, &QLineEdit::textChanged, body, [changed = std::move(changed)](const QString& text) { changed(text); });
  QTimer::singleShot(0, name, [name] { name->setFocus(); });
  return body;
}

}  // namespace veltrix
