#pragma once
// Controls the organisation pages and their dialogs share: the header's add
// button, filled and outlined buttons, and a search-and-choose field over a
// dialog controller's search of records.

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "modules/common/community_common.h"
#include "widgets/search_choose_field.h"

class QPushButton;
class QWidget;

namespace veltrix {

// The small filled header button with a plus before its label.
QPushButton* addButton(const QString& label, QWidget* parent = nullptr);
// Styles a push button from the application's sheet: "filled" (primary
// colour) or "outlined".
void setButtonLook(QPushButton* button, const QString& look);
// A filled button in the primary colour.
QPushButton* filledButton(const QString& label, QWidget* parent = nullptr);
// An outlined button.
QPushButton* outlinedButton(const QString& label, QWidget* parent = nullptr);
// A search-and-choose field over a dialog controller's search whose
// suggestions carry record ids; `chosen` gets the record, or nothing when the
// chip is removed. The controller is held weakly: the field may outlive it.
template <typename C>
SearchChooseField* idNameChooser(const QString& things, const QString& hint, char32_t icon,
                                 const std::shared_ptr<C>& controller,
                                 QCoro::Task<std::vector<Suggestion>> (C::*search)(QString),
                                 std::function<void(C&, std::optional<IdName>)> chosen, QWidget* parent) {
  const std::weak_ptr<C> weak = controller;
  return new SearchChooseField(
      things, hint, icon,
      [weak, search](QString text) -> QCoro::Task<std::vector<Suggestion>> {
        auto c = weak.lock();
        if (!c) co_return std::vector<Suggestion>{};
        auto searching = ((*c).*search)(text);
        co_return co_await std::move(searching);
      },
      [weak, chosen](std::optional<Suggestion> s) {
        if (auto c = weak.lock()) {
          chosen(*c, s ? std::optional<IdName>(IdName{s->value.toLongLong(), s->name}) : std::nullopt);
        }
      },
      parent);
}

}  // namespace veltrix
