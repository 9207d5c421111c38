#pragma once
// The small dialogs that create a record from a name alone (a division, a
// market): the typed name, Save enabled while it is not empty, and the body
// with the name field above the error line.

#include <QString>

#include <functional>
#include <optional>

#include "core/observable.h"
#include "widgets/dialog_flow.h"

class QLineEdit;

namespace veltrix {

class NameDialogController {
 public:
  // A name of blanks counts as not empty.
  Observable<std::optional<QString>> enteredName;
  DialogState state;

  void onNameChanged(const QString& text) {
    enteredName.set(text);
    updateButtonStates();
  }
  void updateButtonStates() { state.enable.set(enteredName.get().has_value() && !enteredName.get()->isEmpty()); }
};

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
