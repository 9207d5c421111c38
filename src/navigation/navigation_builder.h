#pragma once
// The desktop frame of signed-in pages: an app bar with back and forward
// arrows, and on the left the navigation rail with its menu button and the
// application version; the page fills the rest.

#include <QPointer>
#include <QWidget>

class QToolButton;
class QVBoxLayout;
class QLabel;

namespace veltrix {

class NavigationController;

// The rail of destinations; rebuilt when the route, the extended state or
// the crawler count changes.
class NavRail : public QWidget {
  Q_OBJECT

 public:
  explicit NavRail(NavigationController& controller, QWidget* parent = nullptr);
  void rebuild();
  // The destination buttons, in rail order.
  QList<QToolButton*> destinationButtons() const { return buttons_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool attached_ = false;
  NavigationController& controller_;
  QVBoxLayout* column_;
  QList<QToolButton*> buttons_;
};

class BuildDesktop : public QWidget {
  Q_OBJECT

 public:
  explicit BuildDesktop(QWidget* page, QWidget* parent = nullptr);

  QToolButton* backButton() const { return back_; }
  QToolButton* forwardButton() const { return forward_; }
  NavRail* rail() const { return rail_; }
  QWidget* page() const { return page_; }
  // Where the search field goes in the app bar.
  QWidget* titleSlot() const { return titleSlot_; }
  // Where the app bar's actions go.
  QWidget* actionSlot() const { return actionSlot_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool attached_ = false;
  void updateArrows();
  void updateRailChrome();

  QPointer<QWidget> page_;
  QToolButton* back_;
  QToolButton* forward_;
  QWidget* titleSlot_;
  QWidget* actionSlot_;
  NavRail* rail_;
  QToolButton* menu_;
  QLabel* version_;
  QWidget* railColumn_;
};

// The crawler badge: the count in a small red box.
QLabel* crawlerBadge(int count, QWidget* parent = nullptr);

}  // namespace veltrix
