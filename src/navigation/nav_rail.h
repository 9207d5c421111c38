#pragma once
// The navigation rail: one button per destination of the signed-in user,
// the current one checked. Reached with Tab; Up and Down move along it,
// Enter or Space opens a destination. Rebuilt when the route, the extended state, the
// crawler count or the destination list changes.

#include <QList>
#include <QToolButton>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace veltrix {

class NavigationController;
struct NavItem;

class NavRail : public QWidget {
  Q_OBJECT

 public:
  explicit NavRail(NavigationController& controller, QWidget* parent = nullptr);
  void rebuild();
  // The destination buttons, in rail order.
  QList<QToolButton*> destinationButtons() const { return buttons_; }

 Q_SIGNALS:
  // The buttons were made anew (the frame puts them back in its Tab order).
  void rebuilt();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QToolButton* destinationButton(const NavItem& item, bool extended, bool selected);

  bool attached_ = false;
  NavigationController& controller_;
  QVBoxLayout* column_;
  QList<QToolButton*> buttons_;
};

// The crawler badge: the count in a small red box.
QLabel* crawlerBadge(int count, QWidget* parent = nullptr);

}  // namespace veltrix
