#pragma once
// What screen readers are told beyond Qt's own accessibility interfaces.
//
// Qt names a drop-down on Linux by the value it shows, so "Apply to entire
// division" is read where the field is "Target". Every combo box here is
// named by its accessible name (its label), with the shown value as its
// value; without a name it keeps Qt's rule. The list it opens is heard by
// its name too, not as a list without one. The rows of row-widget lists are
// described in `RowWidgetList`. The part a multi-line text field draws its
// text in never says it has the field's focus, so the field is what is heard.
// A widget that stands for a field not yet shown is heard as that field; a
// pane that takes the keys is heard in the role it is given.
//
// A popup window (a type-ahead's suggestion list) is a window of its own,
// which Qt leaves out of the application's tree, so a screen reader walking
// the window never meets it. A widget that names its popup in the property
// below has it as its last child while it shows.
//
// Installed once the application object exists (Qt's own factory, which
// the application installs, would otherwise be asked first); installing
// again does nothing.

#include <QAccessible>
#include <QObject>

class QWidget;

namespace veltrix {

// A QObject* property: the popup window the widget opens.
inline constexpr const char* kAccessiblePopupProperty = "accessiblePopup";
// A QObject* property: the text field the widget stands for while that
// field is not shown (an invitation that opens it at the first key). The
// widget is heard as that field, empty and editable, by its own name; text
// a screen reader puts into it goes into the field, which takes the keys.
inline constexpr const char* kAccessibleStandInProperty = "accessibleStandInFor";
// An int property: the QAccessible::Role a widget is heard as (setAccessibleRole).
inline constexpr const char* kAccessibleRoleProperty = "accessibleRole";

void installAccessibleInterfaces();
// Makes `widget` stand for `field` (kAccessibleStandInProperty), also when
// a screen reader has met the widget before.
void setAccessibleStandIn(QWidget* widget, QWidget* field);
// Tells screen readers the role of a widget that takes the keys but that Qt
// gives none of its own (a pane a screen reader would hear as a filler).
void setAccessibleRole(QWidget* widget, QAccessible::Role role);
// Tells screen readers that the widget's popup opened or closed.
void announcePopupShown(QObject* owner);

}  // namespace veltrix
