/*
 * Keeps the typed name, enables the confirm button from it and hands it to `create_` on saving.
 */
#include "modules/common/name_dialog_controller.h"

#include <utility>

namespace veltrix {

NameDialogController::NameDialogController(NameDialogTexts dialogTexts, Create create)
    : texts(std::move(dialogTexts)), create_(std::move(create)) {}

void NameDialogController::onNameChanged(const QString& text) {
  enteredName.set(text);
  updateButtonStates();
}

void NameDialogController::updateButtonStates() {
  state.enable.set(enteredName.get().has_value() && !enteredName.get()->isEmpty());
}

QCoro::Task<bool> NameDialogController::saveName() {
  const auto name = enteredName.get();
  // Repeats the button's condition, so a call without a name sends nothing and reports false.
  if (!name || name->isEmpty()) co_return false;
  auto creating = create_(*this, *name);
  co_return co_await std::move(creating);
}

void NameDialogController::finish() {
  // Emptied before it runs, so a second finish(), even one made from inside the callback, does
  // nothing.
  if (auto run = std::exchange(whenClosed, {})) run();
}

}  // namespace veltrix
