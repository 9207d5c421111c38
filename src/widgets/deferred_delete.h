#pragma once
// Taking widgets away while one of them may be the sender of the signal being
// handled: a slot that rebuilds a row, a header or a list of chips often runs
// inside a signal of a widget it replaces (a combo box's activated, a
// button's clicked), and Qt still uses the sender after the slot returns. So
// a widget leaves the screen, its layout and look-ups by name at once, and is
// deleted once control is back in the event loop.

class QLayout;
class QWidget;

namespace veltrix {

// Hides the widget, clears its and its children's object names, and deletes it later.
void deleteWhenIdle(QWidget* widget);
// Empties the layout: its widgets go as deleteWhenIdle says, its other items at once.
void clearLayoutLater(QLayout* layout);
// Whether the focus is on the widget or inside it.
bool holdsFocus(const QWidget* widget);
// Gives the focus to the first control below `root` that Tab reaches; false when none.
bool focusFirstControl(QWidget* root);

}  // namespace veltrix
