#pragma once
// What screen readers are told beyond Qt's own accessibility interfaces.
//
// Qt names a drop-down on Linux by the value it shows, so "Apply to entire
// division" is read where the field is "Target". Every combo box here is
// named by its accessible name (its label), with the shown value as its
// value; without a name it keeps Qt's rule. The rows of row-widget lists are
// described in `RowWidgetList`. The part a multi-line text field draws its
// text in never says it has the field's focus, so the field is what is heard.
//
// A popup window (a type-ahead's suggestion list) is a window of its own,
// which Qt leaves out of the application's tree, so a screen reader walking
// the window never meets it. A widget that names its popup in the property
// below has it as its last child while it shows.
//
// Installed once the application object exists (Qt's own factory, which
// the application installs, would otherwise be asked first); installing
// again does nothing.

#include <QObject>

namespace veltrix {

// A QObject* property: the popup window the widget opens.
inline constexpr const char* kAccessiblePopupProperty = "accessiblePopup";

void installAccessibleInterfaces();
// Tells screen readers that the widget's popup opened or closed.
void announcePopupShown(QObject* owner);

}  // namespace veltrix
