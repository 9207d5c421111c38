#pragma once
// The window system's close key, Alt+F4, closes the window also while a
// popup of it is open: a drop-down's list, a menu, a type-ahead's
// suggestions. Such a popup holds the keyboard (on X11 it grabs it), so the
// key comes to the popup instead of the window manager, and the popup took
// it for its own (a drop-down shuts its list on F4): the close was lost and
// only a second one ended the client. Now the popups close and their window
// gets the close the window manager would have sent. A popover, which lies
// inside its window and holds the keys the same way, closes with its window
// too.
//
// Installed once the application object exists; installing again does nothing.

namespace veltrix {

void installWindowCloseKey();

}  // namespace veltrix
