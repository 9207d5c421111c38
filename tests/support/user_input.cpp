#include "support/user_input.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace veltrix::test {

namespace {

// The window the user works in: the last ordinary window that was active.
QPointer<QWidget>& userWindow() {
  static QPointer<QWidget> window;
  return window;
}

// A key lets the application react (posted events, popups placing
// themselves) before the next one, as the pause between real keys does.
// The offscreen platform makes a popup the active window as it shows, and
// leaves no window active once a popup that was shown twice closes; on a
// busy machine a popup closed at once (Tab on a list just shown) even stays
// the active window, hidden, and the keys meant for the window then move no
// focus. A window system gives the activation back to the window under it,
// and so does this.
void settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QWidget* active = QApplication::activeWindow();
  if (active && !active->isVisible()) active = nullptr;
  if (active && active->windowType() != Qt::Popup) {
    userWindow() = active;
  } else if (!active && !QApplication::activePopupWidget() && userWindow() && userWindow()->isVisible()) {
    userWindow()->activateWindow();
    // A window that stays inactive leaves the next key without a target,
    // and that key reports it.
    static_cast<void>(waitForActive(userWindow()));
  }
}

QWidget* targetOrFail() {
  QWidget* target = keyTarget();
  if (!target) ADD_FAILURE() << "no widget takes keys: no popup, no focus, no active window";
  return target;
}

// Presses the key until `reached` holds, looking before each key.
bool pressUntil(int key, Qt::KeyboardModifiers modifiers, const std::function<bool()>& reached, int mostKeys) {
  for (int i = 0; i < mostKeys && !reached(); ++i) pressKey(key, modifiers);
  return reached();
}

std::string whatIs(const QWidget* widget) {
  if (!widget) return "nothing";
  std::string text = widget->metaObject()->className();
  if (!widget->objectName().isEmpty()) text += " '" + widget->objectName().toStdString() + "'";
  if (!widget->accessibleName().isEmpty()) text += " \"" + widget->accessibleName().toStdString() + "\"";
  return text;
}

}  // namespace

bool showActive(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
  userWindow() = window;
  return waitForActive(window);
}

QWidget* keyTarget() {
  if (QWidget* popup = QApplication::activePopupWidget()) return popup->focusWidget() ? popup->focusWidget() : popup;
  if (QWidget* focused = QApplication::focusWidget()) return focused;
  return QApplication::activeWindow();
}

void typeText(const QString& text) {
  for (const QChar c : text) {
    QWidget* target = targetOrFail();
    if (!target) return;
    // With Shift among the modifiers QTest presses and releases the Shift key around the key.
    const Qt::KeyboardModifiers modifiers = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
    if (c.unicode() < 0x80) {
      QTest::keyClick(target, c.toLatin1(), modifiers);
    } else {
      QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), modifiers);
    }
    settle();
  }
}

void pressKey(int key, Qt::KeyboardModifiers modifiers) {
  QWidget* target = targetOrFail();
  if (!target) return;
  QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
  settle();
}

void clickOn(QWidget* widget) {
  if (!widget) {
    ADD_FAILURE() << "nothing to click";
    return;
  }
  clickOn(widget, widget->rect().center());
}

void clickOn(QWidget* widget, QPoint at) {
  if (!widget || !widget->isVisible()) {
    ADD_FAILURE() << "cannot click " << whatIs(widget) << ": it is not shown";
    return;
  }
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
  settle();
}

void clickOnItem(QAbstractItemView* view, const QModelIndex& index) {
  if (!view || !index.isValid()) {
    ADD_FAILURE() << "no item to click";
    return;
  }
  view->scrollTo(index);
  clickOn(view->viewport(), view->visualRect(index).center());
}

void chooseRowByKeys(QAbstractItemView* view, int row) {
  if (!tabUntil([view] { return view->hasFocus(); })) {
    ADD_FAILURE() << "Tab does not reach the list: " << describeFocus();
    return;
  }
  pressKey(Qt::Key_Home);
  for (int i = 0; i < row; ++i) pressKey(Qt::Key_Down);
  pressKey(Qt::Key_Return);
}

QWidget* waitForPopup() {
  waitUntil([] { return QApplication::activePopupWidget() != nullptr; });
  settle();
  return QApplication::activePopupWidget();
}

bool waitForNoPopup() {
  return waitUntil([] { return QApplication::activePopupWidget() == nullptr; });
}

bool waitForFocus(const QWidget* widget) {
  return waitUntil([widget] {
    settle();
    return QApplication::focusWidget() == widget;
  });
}

bool waitForFocusInside(const QWidget* container) {
  return waitUntil([container] {
    settle();
    QWidget* focused = QApplication::focusWidget();
    return focused && (focused == container || container->isAncestorOf(focused));
  });
}

bool waitForActive(QWidget* window) { return QTest::qWaitForWindowActive(window, kWaitLimitMs); }

bool waitForExposed(QWidget* window) { return QTest::qWaitForWindowExposed(window, kWaitLimitMs); }

bool tabUntil(const std::function<bool()>& reached, int mostTabs) {
  return pressUntil(Qt::Key_Tab, Qt::NoModifier, reached, mostTabs);
}

bool backtabUntil(const std::function<bool()>& reached, int mostTabs) {
  return pressUntil(Qt::Key_Backtab, Qt::ShiftModifier, reached, mostTabs);
}

QString focusedName() {
  QWidget* focus = QApplication::focusWidget();
  if (!focus) return {};
  if (!focus->accessibleName().isEmpty()) return focus->accessibleName();
  auto* button = qobject_cast<QAbstractButton*>(focus);
  return button ? button->text() : QString();
}

bool focusNamed(const QString& name) { return focusedName() == name; }

QWidget* tabToNamed(const QString& name, int mostTabs) {
  return tabUntil([&name] { return focusNamed(name); }, mostTabs) ? QApplication::focusWidget() : nullptr;
}

QStringList tabWalk(int steps) {
  QStringList names;
  for (int i = 0; i < steps; ++i) {
    pressKey(Qt::Key_Tab);
    names << focusedName();
  }
  return names;
}

std::string describeFocus() {
  std::string text = "focus on " + whatIs(QApplication::focusWidget());
  if (const QWidget* focused = QApplication::focusWidget(); focused && focused->window()) {
    text += " in " + whatIs(focused->window());
  }
  if (QWidget* popup = QApplication::activePopupWidget()) text += ", popup " + whatIs(popup) + " open";
  if (QWidget* active = QApplication::activeWindow()) {
    if (active != (QApplication::focusWidget() ? QApplication::focusWidget()->window() : nullptr)) {
      text += ", active window " + whatIs(active) + (active->isVisible() ? " (shown)" : " (hidden)");
    }
  } else {
    text += ", no active window";
  }
  return text;
}

}  // namespace veltrix::test
