#pragma once
// The body of the small dialogs that create a record from a name alone (a
// division, a market): the name field above the error line. Their state is
// name_dialog_controller.h.

#include <QString>

#include <functional>

#include "modules/common/name_dialog_controller.h"
#include "widgets/dialog_flow.h"

class QLineEdit;

namespace veltrix {

struct NameFieldSpec {
  QString objectName;
  QString label;
  int maxLength = 0;
  int fieldHeight = 0;  // 0: the field's own height
};

// The name field (focused, limited) above the error line is the dialog's
// flow's; every change goes to `changed`.
QWidget* buildNameDialogBody(const NameFieldSpec& spec, std::function<void(const QString&)> changed);

}  // namespace veltrix
