#pragma once
// Shows the page list of the route stack; a back key or mouse button steps
// back in the history and never closes the window.

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace veltrix {

class NavigationService;

class NavigatorHost : public QWidget {
  Q_OBJECT

 public:
  explicit NavigatorHost(NavigationService& navigation, QWidget* parent = nullptr);
  QWidget* currentPage() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showPages();

  NavigationService& navigation_;
  QStackedLayout* stack_;
  QPointer<QWidget> shown_;
};

}  // namespace veltrix
