#pragma once
// The one way a page joins the route table. The route's build step creates
// and registers the page's controller, then hands it to the view's
// constructor; leaving the page removes the controller again. A controller
// that is still registered (the look switch rebuilds the page without
// leaving it) is reused, so the page keeps its state.
//
//   pages[QStringLiteral("/teams")] = pageWith<TeamsController, TeamsView>();
//
// The controller is made from the route's entry when it takes one
// (`explicit TeamController(LeRouteState& entry)`, for the argument of a
// detail page), else with no argument; `pageWith<C, V>(make)` makes it with
// `make(entry)` instead, so the page factory hands it its services. It is
// registered under the route's argument as text as its tag (none without an
// argument), so several detail pages of one kind can be in the history and
// others find one by its id.
// The view's constructor is
// `View(std::shared_ptr<Controller> controller, QWidget* parent = nullptr)`.
// A controller that keeps something for the page's next visit (a scroll
// offset) has `void leave(LeRouteState& entry)`, called before it is removed;
// the entry's `state` holds it.
//
// The view is built as a HeldPage: besides the view's own reference, the
// page holds one to its controller until the view and every child of it are
// gone, so a child that reaches the controller while it is destroyed finds
// it whole, whichever reference goes last.

#include <QWidget>

#include <memory>
#include <type_traits>

#include "core/service_locator.h"
#include "navigation/route_table.h"

namespace veltrix {

// The tag of an entry's controller: its argument as text.
inline QString controllerTag(const LeRouteState& entry) {
  return entry.arguments.isValid() ? entry.arguments.toString() : QString();
}

// What a HeldPage keeps until the view is gone: a base of its own, built
// before the view and destroyed after it.
struct PageControllerHold {
  std::shared_ptr<const void> controller;
};

// The view of a route, holding its controller until the view's widget,
// children included, is destroyed.
template <typename View>
class HeldPage final : private PageControllerHold, public View {
 public:
  template <typename Controller>
  explicit HeldPage(std::shared_ptr<Controller> controller)
      : PageControllerHold{controller}, View(std::move(controller)) {}
};

// A route's view over its controller.
template <typename View, typename Controller>
QWidget* heldPage(std::shared_ptr<Controller> controller) {
  return new HeldPage<View>(std::move(controller));
}

// As pageWith() below, with the controller made by `make(entry)`: the page
// factory hands it the services it takes.
template <typename Controller, typename View, typename Make>
RoutePage pageWith(Make make) {
  RoutePage page;
  page.content = [make](LeRouteState& entry) -> QWidget* {
    const QString tag = controllerTag(entry);
    // Still registered when the look switch rebuilds the page it stays on.
    std::shared_ptr<Controller> controller = locator().findShared<Controller>(tag);
    if (!controller) {
      controller = make(entry);
      locator().add<Controller>(controller, tag);
    }
    return heldPage<View>(std::move(controller));
  };
  page.dispose = [](LeRouteState& entry) {
    const QString tag = controllerTag(entry);
    if constexpr (requires(Controller & controller) { controller.leave(entry); }) {
      // Entries with the same argument share one controller: the first to
      // go removes it.
      if (auto* controller = locator().find<Controller>(tag)) controller->leave(entry);
    }
    locator().remove<Controller>(tag);
  };
  return page;
}

template <typename Controller, typename View>
RoutePage pageWith() {
  return pageWith<Controller, View>([](LeRouteState& entry) {
    if constexpr (std::is_constructible_v<Controller, LeRouteState&>) {
      return std::make_shared<Controller>(entry);
    } else {
      return std::make_shared<Controller>();
    }
  });
}

}  // namespace veltrix
