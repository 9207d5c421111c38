#include "widgets/window_close_key.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include "widgets/popover.h"

namespace veltrix {

namespace {

// More popups open one over another than any part of the program opens.
constexpr int kMostOpenPopups = 8;

class WindowCloseKey : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // A drop-down shuts its list on F4 as the key is first offered as a
    // shortcut, before it is pressed: both are looked at.
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F4 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return false;
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup) return closeFromPopover();
    const QPointer<QWidget> window = windowUnder(popup);
    for (int i = 0; i < kMostOpenPopups; ++i) {
      QWidget* open = QApplication::activePopupWidget();
      if (!open) break;
      open->close();
    }
    if (window) window->close();
    return true;
  }

 private:
  // A popover (a grid cell's list of statuses) lies inside its window and
  // holds the keys as a popup does, but no window manager sees a window of
  // it: the key comes to the client, which closes the popover and its window.
  static bool closeFromPopover() {
    QWidget* focus = QApplication::focusWidget();
    Popover* popover = nullptr;
    for (QWidget* widget = focus; widget && !popover; widget = widget->parentWidget()) {
      popover = qobject_cast<Popover*>(widget);
    }
    if (!popover) return false;
    const QPointer<QWidget> window = popover->window();
    popover->close();
    if (window) window->close();
    return true;
  }

  // The window the popup was opened over: its owner's, or, for a popup of
  // no owner (a type-ahead's suggestions), the active one, which a popup
  // leaves active.
  static QWidget* windowUnder(QWidget* popup) {
    QWidget* owner = popup->parentWidget();
    // A menu opened from a menu: the window under the first.
    while (owner && owner->window()->windowType() == Qt::Popup) owner = owner->window()->parentWidget();
    if (owner) return owner->window();
    QWidget* active = QApplication::activeWindow();
    return active && active->windowType() != Qt::Popup ? active : nullptr;
  }
};

}  // namespace

void installWindowCloseKey() {
  static const bool installed = [] {
    qApp->installEventFilter(new WindowCloseKey(qApp));
    return true;
  }();
  Q_UNUSED(installed);
}

}  // namespace veltrix
