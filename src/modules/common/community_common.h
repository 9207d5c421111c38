#pragma once
// What the organisation page controllers (builders, communities, divisions,
// markets) and the crawler and import pages share: their log category, the
// services they are handed, the chosen record, and keeping a controller
// alive across a step. No widgets: the controls these pages share are in
// page_controls.h.

#include <QLoggingCategory>
#include <QString>

#include <cstdint>
#include <memory>

#include <qcoro/qcorotask.h>

#include "core/async.h"
#include "core/logging.h"
#include "core/service_locator.h"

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
class OutgoingDispatcher;
class SettingsStore;

// The services the builder, community, division, market and import pages
// and their dialogs work with, handed in by the page factories.
struct OrgServices {
  db::AppDb& db;
  api::VeltrixApi& api;
  // Where a lot created offline is queued.
  OutgoingDispatcher& dispatcher;
  // Where the division page keeps the lot grid's column configuration.
  SettingsStore& store;
  // The registered ones.
  static OrgServices fromLocator();
};

// A role's name with its first letter in upper case: "Field", "Undefined".
QString roleLabel(AssignmentRole role);
// The route argument's community id as the tag of its page controller.
QString communityTag(std::int64_t communityId);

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
