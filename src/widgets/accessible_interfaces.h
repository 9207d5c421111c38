#pragma once
// What screen readers are told beyond Qt's own accessibility interfaces.
//
// Qt names a drop-down on Linux by the value it shows, so "Apply to entire
// division" is read where the field is "Target". Every combo box here is
// named by its accessible name (its label), with the shown value as its
// value; without a name it keeps Qt's rule. The rows of row-widget lists are
// described in `RowWidgetList`.
//
// Installed once the application object exists (Qt's own factory, which
// the application installs, would otherwise be asked first); installing
// again does nothing.

namespace veltrix {

void installAccessibleInterfaces();

}  // namespace veltrix
