#pragma once
// Dialogs of a window of their own (the platform's file dialog, a message
// box, the photo gallery and its editor) opened without waiting for them:
// nothing waits in an event loop of its own, which would return into a
// page the session's end destroyed meanwhile. The dialog is a child of the
// widget that opens it, so it goes with that widget's page.

class QDialog;
class QWidget;

namespace veltrix {

// When the dialog has closed, gives the keys back to `opener`, its window
// made active again: without a window manager (or with some) nothing does.
// A dialog that goes with its page instead hands the activation back to the
// window it stood over.
void returnFocusOnClose(QDialog* dialog, QWidget* opener);

// Opens the dialog modal to its window with open(): deleted once closed,
// and the keys go back to the control that had them.
void openWindowDialog(QDialog* dialog);

}  // namespace veltrix
