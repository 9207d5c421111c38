/*
 * Measures the main window and tells widgets when its size class changes. PhoneWatch and
 * ResponsiveView both filter the events of the top-level window around their widget and keep the
 * last result. After a first call they call back only when a new size gives a different result.
 * When the widget's parent changes, they look up its window again.
 */
#include "widgets/screen.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

namespace veltrix {

namespace {
// The QPointer turns null when the window is destroyed, so rootWindow() then falls back to the
// active window.
QPointer<QWidget>& rootWindowSlot() {
  static QPointer<QWidget> window;
  return window;
}
}  // namespace

void setRootWindow(QWidget* window) { rootWindowSlot() = window; }

QWidget* rootWindow() {
  if (rootWindowSlot()) return rootWindowSlot();
  return QApplication::activeWindow();
}

QSize Screen::windowSize() {
  if (QWidget* window = rootWindow()) return window->size();
  if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->availableSize();
  return {1280, 800};
}

namespace {
class PhoneWatch : public QObject {
 public:
  // Being a child of the widget, the watch is deleted with it. `apply` first runs in here, before
  // watchPhone() returns.
  PhoneWatch(QWidget* widget, std::function<void(bool)> apply)
      : QObject(widget), widget_(widget), apply_(std::move(apply)) {
    widget->installEventFilter(this);
    watchWindow();
    phone_ = Screen::isPhone(widget_->window()->size());
    apply_(phone_);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget_ && event->type() == QEvent::ParentChange) {
      watchWindow();
      check();
    } else if (watched == window_ && event->type() == QEvent::Resize) {
      check();
    }
    return false;
  }

 private:
  void watchWindow() {
    QWidget* top = widget_->window();
    if (top == window_) return;
    if (window_) window_->removeEventFilter(this);
    window_ = top;
    if (top != widget_) top->installEventFilter(this);
  }
  void check() {
    const bool phone = Screen::isPhone(widget_->window()->size());
    // Going from 500x900 to 470x900 calls apply_(true); going on to 400x900 calls nothing.
    if (phone == phone_) return;
    phone_ = phone;
    apply_(phone);
  }

  QWidget* widget_;
  QPointer<QWidget> window_;
  std::function<void(bool)> apply_;
  bool phone_ = false;
};
}  // namespace

void watchPhone(QWidget* widget, std::function<void(bool)> apply) { new PhoneWatch(widget, std::move(apply)); }

ResponsiveLayout responsiveLayoutForWidth(int width) {
  if (width >= 1000) return ResponsiveLayout::desktop;
  if (width >= 480) return ResponsiveLayout::tablet;
  return ResponsiveLayout::mobile;
}

int centredBoxWidth(int available) {
  // The result is not monotonic: 599 gives 599, but 600 gives 500.
  if (available < 600) return available;
  if (available < 1600) return 500;
  return 600;
}

ResponsiveView::ResponsiveView(QWidget* parent) : QWidget(parent) {}

void ResponsiveView::initLayout() {
  watchWindow();
  layout_ = responsiveLayoutForWidth(window()->width());
  initialised_ = true;
  applyLayout(layout_);
}

void ResponsiveView::watchWindow() {
  QWidget* top = window();
  if (top == watchedWindow_) return;
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
  watchedWindow_ = top;
  if (top != this) top->installEventFilter(this);
}

void ResponsiveView::refresh() {
  // Events can arrive before initLayout() has run, when the subclass may not have built what
  // applyLayout() arranges.
  if (!initialised_) return;
  const auto next = responsiveLayoutForWidth(window()->width());
  if (next == layout_) return;
  // Stored before the call, so a resize during applyLayout() is compared with the new layout.
  layout_ = next;
  applyLayout(layout_);
}

bool ResponsiveView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_ && event->type() == QEvent::Resize) refresh();
  return QWidget::eventFilter(watched, event);
}

bool ResponsiveView::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  switch (event->type()) {
    case QEvent::ParentChange:
    // Reparenting an ancestor sends this view no ParentChange, so showing it checks the window
    // too.
    case QEvent::Show:
      watchWindow();
      refresh();
      break;
    case QEvent::Resize:
      // As its own window the view has no filter installed and sees its resize here.
      if (window() == this) refresh();
      break;
    default:
      break;
  }
  return handled;
}

}  // namespace veltrix
