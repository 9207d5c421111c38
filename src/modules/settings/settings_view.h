#pragma once
// The page of "/settings": a rail of entries beside a page stack of its own
// that shows the settings menu and the user's lot-grid columns; signing out
// and, for external users, deleting the account.

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

class QListWidget;
class QStackedWidget;

namespace veltrix {

class SettingsController;

struct SettingsNavigationItem {
  QString route;
  QString title;
  char32_t icon = 0;
  bool showInRail = false;
  // Run when the entry is chosen in the rail.
  std::function<void()> action;
  // Whether the nested stack has a page for the route.
  bool hasPage = false;
};

// The four entries, "/" first; "Sign out" calls `signOut`.
std::vector<SettingsNavigationItem> settingsNavigation(bool isExternal, std::function<void()> signOut);

// Opens the account deletion dialog; completes when it has closed.
QCoro::Task<> openDeleteDialog();

class SettingsView : public QWidget {
  Q_OBJECT
 public:
  explicit SettingsView(std::shared_ptr<SettingsController> controller, QWidget* parent = nullptr);
  QListWidget* rail() const { return rail_; }
  QStackedWidget* pages() const { return pages_; }
  // Shows a route of the nested stack ("/" or "/column-config").
  void showRoute(const QString& route);

 private:
  QWidget* buildMenu();
  QWidget* buildLayout(SettingsController& controller);
  void bindController();

  std::weak_ptr<SettingsController> controller_;
  std::vector<SettingsNavigationItem> items_;
  QListWidget* rail_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QWidget* menu_ = nullptr;
  QWidget* columns_ = nullptr;
};

}  // namespace veltrix
