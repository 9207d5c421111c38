#pragma once
// Input as the user gives it. Keys go where the application would send a
// real key: to the open popup, else to the focused widget; clicks go
// through the widget's window. Everything passes through the application,
// so its event filters, popups and timers all take part, and each key is
// aimed afresh, since a key may open or close a popup or move the focus.
// The waits return as soon as what was awaited has happened.

#include <QPoint>
#include <QString>
#include <Qt>

#include <chrono>
#include <string>

class QAbstractItemView;
class QModelIndex;
class QWidget;

namespace veltrix::test {

// Shows the window and makes it the active one, as a click on it would;
// offscreen the focus only works in the active window. True when active.
bool showActive(QWidget* window);

// The widget a key pressed now reaches: the open popup's focused widget
// (or the popup), else the focused widget, else the active window.
QWidget* keyTarget();

// Types the text key by key; capitals are typed with Shift held, as on a
// keyboard, so the Shift key itself is seen too.
void typeText(const QString& text);
// Presses and releases one key with the modifiers held.
void pressKey(int key, Qt::KeyboardModifiers modifiers = {});

// Clicks the widget with the left button, at its centre unless told.
void clickOn(QWidget* widget);
void clickOn(QWidget* widget, QPoint at);
// Clicks the item of a list, table or popup list.
void clickOnItem(QAbstractItemView* view, const QModelIndex& index);

// Waits until a popup is open and returns it, or nullptr past the time.
QWidget* waitForPopup(std::chrono::milliseconds timeout = std::chrono::seconds(30));
// Waits until no popup is open.
bool waitForNoPopup(std::chrono::milliseconds timeout = std::chrono::seconds(30));
// Waits until the focus is on the widget, or inside it.
bool waitForFocus(const QWidget* widget, std::chrono::milliseconds timeout = std::chrono::seconds(30));
bool waitForFocusInside(const QWidget* container, std::chrono::milliseconds timeout = std::chrono::seconds(30));

// What has the focus and which popup is open, for failure messages.
std::string describeFocus();

}  // namespace veltrix::test
