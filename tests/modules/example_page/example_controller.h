#pragma once
// The example page's state, the shape every page controller follows: the
// route's build step makes it (from the route's entry when the page takes an
// argument), the view reads its observables and calls its actions, and it
// knows nothing of widgets. Copy this folder to start a page.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "core/observable.h"

namespace veltrix {

struct LeRouteState;

// Where the names come from, registered in the locator; a real page takes
// the database (`db::AppDb&`) or the service API (`api::VeltrixApi&`) the
// same way.
struct ExampleNames {
  std::function<QCoro::Task<QStringList>()> load;
};

// Every service the controller uses, as one struct of references: the
// route's constructor takes the registered ones, a test hands its own.
struct ExampleServices {
  ExampleNames& names;
  // The registered ones.
  static ExampleServices fromLocator();
};

class ExampleController : public std::enable_shared_from_this<ExampleController> {
 public:
  // The route's: the registered services. The route's argument (the page's
  // title) is read once, here.
  explicit ExampleController(LeRouteState& entry);
  // Takes its services once, here.
  ExampleController(LeRouteState& entry, ExampleServices services);

  Observable<QString> title{QString()};
  Observable<QString> filter{QString()};
  // The names that pass the filter, in order.
  Observable<QStringList> shown{QStringList()};
  Observable<bool> loading{false};
  Observable<QString> errorText{QString()};

  // Loads the names; a failure shows its message and keeps the old list.
  QCoro::Task<> load();
  void setFilter(const QString& text);

 private:
  void applyFilter();

  ExampleServices services_;
  QStringList all_;
};

}  // namespace veltrix
