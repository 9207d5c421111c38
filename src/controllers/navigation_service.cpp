/*
 * Keeps a browser-like history of route entries and shows the page of the one at currentIndex_.
 * Moves settle the history and the index first and then call updatePages(), which disposes of the
 * pages of other entries and builds the current one unless it is cached. The cache is keyed by
 * history position, so a new entry may take a position only once the page cached there is dropped.
 * Going back therefore builds the page anew from its entry.
 */
#include "controllers/navigation_service.h"

#include "core/logging.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace veltrix {

QString CachedPage::toString() const {
  return QStringLiteral("CachedPage<") + routeState->path() + QStringLiteral(",") + routeState->arguments.toString() +
         QStringLiteral(">");
}

NavigationService::NavigationService(QString initialPath, std::vector<LeRoute> routes, QWidget* pageParent)
    : initialPath_(std::move(initialPath)), pageParent_(pageParent) {
  for (auto& route : routes) {
    const QString path = route.path;
    routes_[path] = std::make_shared<const LeRoute>(std::move(route));
  }
  go(initialPath_);
}

// The built page is left as at any move: its controller, which holds the
// services of its page, must not outlive the route stack in the locator.
NavigationService::~NavigationService() { clearPageCache(); }

std::shared_ptr<const LeRoute> NavigationService::lookUp(const QString& path) const {
  const auto it = routes_.find(path);
  if (it == routes_.end()) throw UnknownRouteError("no route for path " + path.toStdString());
  return it->second;
}

const LeRouteState* NavigationService::currentEntry() const {
  if (history_.empty() || currentIndex_ < 0 || currentIndex_ >= historyLength()) return nullptr;
  return history_[currentIndex_].get();
}

QString NavigationService::currentPath() const {
  const LeRouteState* entry = currentEntry();
  return entry ? entry->path() : QString();
}

// Null tells the caller to stay put: the page is already shown with equal arguments, or its route
// refuses. The first case is tested first, so asking for the current page again is not reported to
// onRefused. An unknown path throws.
std::shared_ptr<LeRouteState> NavigationService::entryFor(const QString& path, const QVariant& arguments) const {
  auto route = lookUp(path);
  if (const LeRouteState* current = currentEntry();
      current && current->path() == path && current->arguments == arguments) {
    return nullptr;
  }
  if (route->allowed && !route->allowed()) {
    qCDebug(logNav).noquote() << "Route not permitted: " + path;
    if (onRefused) onRefused(path);
    return nullptr;
  }
  auto entry = std::make_shared<LeRouteState>();
  entry->route = std::move(route);
  entry->arguments = arguments;
  return entry;
}

void NavigationService::go(const QString& path) {
  auto entry = entryFor(path, {});
  if (!entry) return;
  history_.clear();
  // The new entry takes position 0; a page still cached there would be shown in its place.
  clearPageCache();
  history_.push_back(std::move(entry));
  currentIndex_ = 0;
  updatePages();
}

void NavigationService::push(const QString& path, const QVariant& arguments) {
  auto entry = entryFor(path, arguments);
  if (!entry) return;
  // Before the index moves, as it reports the entry at currentIndex_.
  tellLeaving();
  currentIndex_ = history_.empty() ? 0 : currentIndex_ + 1;
  // Drops the entries ahead: with A, B, C and the index at A, pushing D moves the index to 1,
  // erases B and C and leaves A, D.
  history_.erase(history_.begin() + std::min<std::size_t>(currentIndex_, history_.size()), history_.end());
  history_.push_back(std::move(entry));
  updatePages();
}

void NavigationService::back() { tryBack(); }

bool NavigationService::tryBack() {
  if (history_.empty() || currentIndex_ == 0) return false;
  tellLeaving();
  --currentIndex_;
  updatePages();
  return true;
}

void NavigationService::forward() {
  if (history_.empty() || currentIndex_ >= historyLength() - 1) return;
  tellLeaving();
  ++currentIndex_;
  updatePages();
}

void NavigationService::tellLeaving() {
  if (onLeaving && currentIndex_ >= 0 && currentIndex_ < historyLength()) onLeaving(*history_[currentIndex_]);
}

bool NavigationService::handlePop(bool routeCompleted) { return routeCompleted && tryBack(); }

void NavigationService::dropPage(int index, bool runDispose) {
  const auto it = cache_.find(index);
  if (it == cache_.end()) return;
  // Taken out of the cache before dispose runs, so a dispose that calls back into this service no
  // longer finds the page. The cached entry keeps the route state alive even after go() has
  // cleared the history.
  CachedPage cached = std::move(it->second);
  cache_.erase(it);
  std::erase(cacheOrder_, index);
  if (runDispose) {
    qCDebug(logNav).noquote() << "Removing cached page for: " + cached.routeState->path();
    if (cached.routeState->route->dispose) cached.routeState->route->dispose(*cached.routeState);
  }
  // Later, not now: the page may be the one whose control asked to navigate.
  if (cached.page) {
    cached.page->hide();
    cached.page->deleteLater();
  }
}

void NavigationService::updatePageCache() {
  // A copy, because dropPage() erases from cacheOrder_ during the loop.
  const std::vector<int> keys = cacheOrder_;
  for (int index : keys) {
    if (index != currentIndex_) dropPage(index, true);
  }
}

void NavigationService::clearPageCache() {
  const std::vector<int> keys = cacheOrder_;
  for (int index : keys) dropPage(index, true);
}

// Skips the routes' dispose, so what it would release stays for the rebuilt page. Call
// updatePages() next: until then pages_ still lists the dropped page.
void NavigationService::forgetPageCache() {
  // The page shown is built again in its place: the keyboard comes back
  // where it was (the look switched from the user menu returns to its button).
  tellLeaving();
  const std::vector<int> keys = cacheOrder_;
  for (int index : keys) dropPage(index, false);
}

void NavigationService::updatePages() {
  pages_.clear();
  if (history_.empty()) {
    // go() fills the history and calls back here, past this test. If the initial route is refused
    // it returns at once, and pages_ stays empty.
    go(initialPath_);
    return;
  }
  // Before create below: the dispose of the page being left must not undo what the new page's
  // create sets up.
  updatePageCache();
  const auto& entry = history_[currentIndex_];
  if (const auto it = cache_.find(currentIndex_); it != cache_.end() && it->second.page) {
    qCDebug(logNav).noquote() << "add cached page for: " + entry->path();
    pages_.append(it->second.page);
  } else {
    qCDebug(logNav).noquote() << "building new page for: " + entry->path();
    if (entry->route->create) entry->route->create(*entry);
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    QWidget* page =
        entry->route->pageBuilder ? entry->route->pageBuilder(*entry, pageParent_) : new QWidget(pageParent_);
    page->setObjectName(QStringLiteral("page:") + entry->path());
    cache_[currentIndex_] = CachedPage{page, entry};
    cacheOrder_.push_back(currentIndex_);
    pages_.append(page);
  }
  // The value itself means nothing; flipping it makes each call a change for the observers.
  pagesChanged.set(!pagesChanged.get());
}

}  // namespace veltrix
