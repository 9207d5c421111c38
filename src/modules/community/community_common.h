#pragma once
// What the community, crawler and import pages share: their log category,
// the way they reach the database and the service, and small controls.

#include <QLoggingCategory>
#include <QString>

#include <cstdint>
#include <memory>

#include <qcoro/qcorotask.h>

#include "core/async.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "widgets/search_choose_field.h"

class QPushButton;
class QWidget;

namespace veltrix {

enum class AssignmentRole : int;

// A chosen record as the dialogs keep it: its id and its name.
struct IdName {
  std::int64_t id = 0;
  QString name;
  bool operator==(const IdName&) const = default;
};

namespace db {
class AppDb;
}
namespace api {
class VeltrixApi;
}

db::AppDb& appDb();
api::VeltrixApi& appApi();

// The small filled header button with a plus before its label.
QPushButton* addButton(const QString& label, QWidget* parent = nullptr);
// Styles a push button from the application's sheet: "filled" (primary
// colour) or "outlined".
void setButtonLook(QPushButton* button, const QString& look);
// A filled button in the primary colour.
QPushButton* filledButton(const QString& label, QWidget* parent = nullptr);
// An outlined button.
QPushButton* outlinedButton(const QString& label, QWidget* parent = nullptr);
// A role's name with its first letter in upper case: "Field", "Undefined".
QString roleLabel(AssignmentRole role);
// The route argument's community id as the tag of its page controller.
QString communityTag(std::int64_t communityId);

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

// The page controller as the locator holds it (so a step that outlives its
// page keeps it alive), or a plain reference when it is not registered.
template <typename C>
std::shared_ptr<C> keptController(C& controller, const QString& tag = {}) {
  if (auto shared = locator().findShared<C>(tag); shared.get() == &controller) return shared;
  return std::shared_ptr<C>(std::shared_ptr<C>(), &controller);
}

// Starts a step of the controller, keeping the controller for the step's whole run.
template <typename C, typename Step>
void spawnKept(std::shared_ptr<C> kept, Step step) {
  auto run = [](std::shared_ptr<C> c, Step s) -> QCoro::Task<> {
    auto running = s(*c);
    co_await std::move(running);
  };
  spawn(run(std::move(kept), std::move(step)));
}

}  // namespace veltrix
