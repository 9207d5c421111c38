#pragma once
// The client's page stack: a history of route entries with a current
// position. Only the current entry's page is built; moving to another entry
// drops the page left (its dispose callback runs) and builds the page reached
// (its create callback runs), so every visit gets a new controller.

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
// Pages are widgets, which only the layers above build and show; this layer
// hands them on by pointer, guarded (QPointer needs the whole class).
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/observable.h"
#include "core/service_locator.h"

namespace veltrix {

struct LeRouteState;

// One path of the route table.
struct LeRoute {
  QString path;
  // Builds the page's component for an entry, as a child of `parent` when
  // given (the widget that shows the pages).
  std::function<QWidget*(LeRouteState&, QWidget* parent)> pageBuilder;
  // Creates and registers the page's controller (optional).
  std::function<void(LeRouteState&)> create;
  // Saves what the page keeps and deletes the controller (optional).
  std::function<void(LeRouteState&)> dispose;
  // Whether the signed-in user may open the path (optional: always).
  std::function<bool()> allowed;
};

// One entry of the history.
struct LeRouteState {
  // The route's argument; invalid when absent.
  QVariant arguments;
  std::shared_ptr<const LeRoute> route;
  // Values a page leaves for its next build; lives as long as the entry.
  QVariantMap state;

  const QString& path() const { return route->path; }
};

// One built page and the entry it was built for.
struct CachedPage {
  QPointer<QWidget> page;
  std::shared_ptr<LeRouteState> routeState;
  QString toString() const;
};

// A path that is not in the route table.
class UnknownRouteError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class NavigationService {
 public:
  // Builds the route table and goes to the initial path. Pages are built as
  // children of `pageParent` (the widget that shows them), when given: a
  // styled page moved to another parent would be styled again, whole.
  NavigationService(QString initialPath, std::vector<LeRoute> routes, QWidget* pageParent = nullptr);
  // Drops the built page with its dispose callback, as leaving it would.
  ~NavigationService();
  NavigationService(const NavigationService&) = delete;
  NavigationService& operator=(const NavigationService&) = delete;

  // Starts a fresh history at the path (ignored when the current entry is
  // that path without an argument).
  void go(const QString& path);
  // Opens the path after the current entry, dropping the entries ahead of it
  // (ignored when the current entry has the same path and argument).
  void push(const QString& path, const QVariant& arguments = {});
  void back();
  // One step back; false (and nothing changes) at the first entry.
  bool tryBack();
  void forward();
  // The page stack's pop: when the page agreed to close, one step back.
  bool handlePop(bool routeCompleted);

  void updatePages();
  void updatePageCache();
  void clearPageCache();
  // Drops every built page without its dispose callback, so rebuilding keeps
  // the controllers that are registered (the theme switch); the page shown
  // is told left first (onLeaving), so its rebuild finds the keyboard's place.
  void forgetPageCache();

  // The parent of the pages built from now on.
  void setPageParent(QWidget* parent) { pageParent_ = parent; }
  // Expires with this route stack, for a page host that may outlive it.
  std::weak_ptr<const void> life() const { return life_; }

  // What the page host shows: at most one page, the current entry's.
  const QList<QWidget*>& pages() const { return pages_; }
  // Flipped after every rebuild of the page list.
  Observable<bool> pagesChanged{false};
  // Told the path of every move refused by its route's guard, so the shell
  // can tell the user.
  std::function<void(const QString& path)> onRefused;
  // Told the entry a move is about to leave (not a fresh history's), while
  // its page still shows, so the page host can note in the entry's state
  // where the keyboard was for the user's way back.
  std::function<void(LeRouteState& leaving)> onLeaving;

  int currentIndex() const { return currentIndex_; }
  int historyLength() const { return static_cast<int>(history_.size()); }
  // The current entry; nullptr while the history is empty.
  const LeRouteState* currentEntry() const;
  QString currentPath() const;
  const QString& initialPath() const { return initialPath_; }
  bool hasRoute(const QString& path) const { return routes_.count(path) != 0; }

 private:
  std::shared_ptr<const LeRoute> lookUp(const QString& path) const;
  // A new entry for the path, or nothing when the move is ignored (the same
  // path and argument as the current entry, or a route the user may not open).
  std::shared_ptr<LeRouteState> entryFor(const QString& path, const QVariant& arguments) const;
  void dropPage(int index, bool runDispose);
  void tellLeaving();

  QString initialPath_;
  std::map<QString, std::shared_ptr<const LeRoute>> routes_;
  std::vector<std::shared_ptr<LeRouteState>> history_;
  QList<QWidget*> pages_;
  std::map<int, CachedPage> cache_;
  std::vector<int> cacheOrder_;
  int currentIndex_ = 0;
  QPointer<QWidget> pageParent_;
  std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

// Registers a page controller unless one is registered under its type and tag
// already; the registered one is then kept and the new one never made.
template <typename Controller, typename... Args>
Controller& registerController(const QString& tag, Args&&... args) {
  // Absent the first time; present again when the look switch rebuilds.
  if (Controller* existing = locator().find<Controller>(tag)) return *existing;
  return locator().emplaceTagged<Controller>(tag, std::forward<Args>(args)...);
}

}  // namespace veltrix
