#pragma once
// The two size measures of the window: Screen by its shorter side, and the
// responsive layouts by its width.

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>

namespace veltrix {

// The application's main window: dialogs open over it and Screen measures it.
void setRootWindow(QWidget* window);
// The main window; the active window, or nothing, when none was set.
QWidget* rootWindow();

class Screen {
 public:
  static bool isPhone() { return isPhone(windowSize()); }
  static bool isTablet() { return isTablet(windowSize()); }
  static bool isDesktop() { return isDesktop(windowSize()); }
  static bool isNotPhone() { return !isPhone(); }
  static bool isNotTablet() { return !isTablet(); }

  static bool isPhone(QSize size) { return shorterSide(size) <= 480; }
  static bool isTablet(QSize size) { return shorterSide(size) > 480 && shorterSide(size) <= 800; }
  static bool isDesktop(QSize size) { return shorterSide(size) > 800; }

  // The root window's size, or the primary screen's when there is no window.
  static QSize windowSize();

 private:
  static int shorterSide(QSize size) { return std::min(size.width(), size.height()); }
};

// Calls `apply` with whether the widget's window is phone-sized (Screen's
// rule on the window's size) now and each time a resize of that window
// crosses the line; follows the widget into another window.
void watchPhone(QWidget* widget, std::function<void(bool)> apply);

enum class ResponsiveLayout { desktop, tablet, mobile };

// width >= 1000: desktop; 480..999: tablet; below 480: mobile.
ResponsiveLayout responsiveLayoutForWidth(int width);

// The width of a centred box (a card, a bar) within the width around it:
// all of it below 600, 500 below 1600, else 600.
int centredBoxWidth(int available);

// A component with three layouts, chosen by the width of its window; it
// lays itself out again when its window crosses a threshold.
class ResponsiveView : public QWidget {
  Q_OBJECT

 public:
  explicit ResponsiveView(QWidget* parent = nullptr);
  ResponsiveLayout currentLayout() const { return layout_; }

 protected:
  // Called once the first time the view is laid out, and at each change of layout.
  virtual void applyLayout(ResponsiveLayout layout) = 0;
  // Subclasses call this at the end of their constructor.
  void initLayout();
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void refresh();
  void watchWindow();

  ResponsiveLayout layout_ = ResponsiveLayout::desktop;
  bool initialised_ = false;
  QPointer<QWidget> watchedWindow_;
};

}  // namespace veltrix
