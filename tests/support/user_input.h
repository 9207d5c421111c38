#pragma once
// Input as the user gives it. Keys go where the application would send a
// real key: to the open popup, else to the focused widget; clicks go
// through the widget's window. Everything passes through the application,
// so its event filters, popups and timers all take part, and each key is
// aimed afresh, since a key may open or close a popup or move the focus.
// The waits return as soon as what was awaited has happened.

#include <QPoint>
#include <QString>
#include <QStringList>
#include <Qt>

#include <functional>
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
// Chooses the row of a list as a keyboard user does: Tab until the list
// has the keys, Home, Down to the row, Enter.
void chooseRowByKeys(QAbstractItemView* view, int row);

// The waits end when what they wait for has happened, or false (nullptr)
// past the one limit of the tests' waits (kWaitLimit).
// Waits until a popup is open and returns it.
QWidget* waitForPopup();
// Waits until no popup is open.
bool waitForNoPopup();
// Waits until the focus is on the widget, or inside it.
bool waitForFocus(const QWidget* widget);
bool waitForFocusInside(const QWidget* container);
// Waits until the window is the active one, or shown on the screen.
bool waitForActive(QWidget* window);
bool waitForExposed(QWidget* window);

// How many keys a walk by Tab takes at the most before it gives up: more
// than the dialogs and drawers it walks have controls.
inline constexpr int kMostTabs = 16;

// Presses Tab until `reached` holds, as a keyboard user gets somewhere;
// false when it does not within `mostTabs` keys. backtabUntil goes the
// other way, with Shift+Tab.
bool tabUntil(const std::function<bool()>& reached, int mostTabs = kMostTabs);
bool backtabUntil(const std::function<bool()>& reached, int mostTabs = kMostTabs);

// What a screen reader says for the focused control: its accessible name,
// or a button's text; empty when nothing has the focus.
QString focusedName();
bool focusNamed(const QString& name);
// Tabs on until the control of that name has the focus and returns it, or
// nullptr past `mostTabs` keys.
QWidget* tabToNamed(const QString& name, int mostTabs = kMostTabs);
// Presses Tab `steps` times and returns the name of each control reached.
QStringList tabWalk(int steps);

// What has the focus and which popup is open, for failure messages.
std::string describeFocus();

}  // namespace veltrix::test
