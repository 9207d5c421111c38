#pragma once
// The state of the small dialogs that create a record from a name alone (a
// division, a market): the typed name, and Save enabled while it is not
// empty. The dialog's body is name_dialog.h.

#include <QString>

#include <optional>

#include "controllers/dialog_save.h"
#include "core/observable.h"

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

}  // namespace veltrix
