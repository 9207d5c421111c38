/*
 * Answers the field's searches from the choices already read and passes a pick on to the confirm
 * button's state.
 */
#include "modules/common/link_dialog_controller.h"

namespace veltrix {

QCoro::Task<std::vector<Suggestion>> LinkChoices::search(QString text) { co_return filterChoices(choices.get(), text); }

void LinkChoices::onSelectedChanged(std::optional<IdName> chosen) {
  selected.set(std::move(chosen));
  // Comes after the pick is set, since canSave() reads it.
  updateSaveButton();
}

}  // namespace veltrix
