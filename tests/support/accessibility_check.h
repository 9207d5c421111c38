#pragma once
// Checks for page tests: every control a screen reader meets has a name,
// and the keyboard reaches every control that takes the focus. Call on any
// built page:
//
//   EXPECT_THAT(test::controlsWithoutAccessibleName(view), ::testing::IsEmpty());
//
// The walk reads the accessibility tree as a screen reader does, from the
// root's interface down (the rows of row-widget lists and their actions
// included) and from each shown popup window that belongs to the root. A
// control is any shown button, input, list, list item, grid, slider or tab
// bar; its name is what its interface reports (set with setAccessibleName,
// or the button's own text). A shown text label that says nothing is a
// fault too. On a shown root, Tab is then pressed from the root's first
// control round the window, key by key to the focused widget.

#include "support/qt_printers.h"

#include <QAccessible>
#include <QList>
#include <QStringList>

class QWidget;

namespace veltrix::test {

// Whether a screen reader can act on the widget.
bool isInteractiveControl(const QWidget* widget);
// One line per shown control without a name, one ("blank label: ...") per
// shown label that says nothing, one ("drop-down without a name: ...") per
// drop-down named only by the choice it shows ("drop-down list without a
// name: ..." when its list is unnamed), one ("not reached by Tab:
// ...") per enabled control that takes Tab focus but that Tab never
// reaches, one ("Tab stop without a name: ...") per widget Tab stops at
// that a screen reader would announce without a name, one ("Tab stop heard
// as filler: ...", "... as a read-only label: ...") per Tab stop a screen
// reader hears as no control at all, and one ("item still focused after
// Tab left: ...") per list, table or tab bar Tab passed through whose item
// a screen reader still hears as focused: its class and its parents' object
// names, so the failure says where to look.
QStringList controlsWithoutAccessibleName(QWidget* root);

// One line per fault of the Tab order against what is drawn, Tab and
// Shift+Tab pressed from the root's first control round the window: a
// stop drawn under another part ("Tab stop drawn under"), the frame's
// controls among the page's instead of before or after them, Tab going up
// within a column or left within a line ("Tab goes up", "Tab goes left"),
// Shift+Tab not retracing Tab.
QStringList tabOrderFaults(QWidget* root);
// The controls Tab gives the focus to, pressed key by key from the root's
// first control round the window, in order; the focus is put back after.
QList<QWidget*> tabStopsInOrder(QWidget* root);

// The child of `parent` (or of its descendants) with the role and name, nullptr when none.
QAccessibleInterface* accessibleChild(QAccessibleInterface* parent, QAccessible::Role role, const QString& name);

// One line per visible button below the root whose label does not fit in
// it: its own text within the style's contents area, or a label it lays
// out itself cut short or reaching past its edges.
QStringList buttonsWithClippedLabels(QWidget* root);

// One line per widget below the root (the root too) that carries a style
// sheet of its own instead of taking its look from the theme's sheet.
QStringList widgetsWithOwnStyleSheet(QWidget* root);

}  // namespace veltrix::test
