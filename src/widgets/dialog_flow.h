#pragma once
// The standard create, edit and remove dialogs: one frame and one save flow
// for every such dialog of the pages.
//
// How to use it: a dialog controller owns a `DialogState` and saves through
// `runSave` or `runRemoval` (controllers/dialog_save.h, no widgets). The
// opener keeps the controller registered for the dialog's life with a
// `DialogControllerScope` and shows the dialog with `showStandardDialog`: a
// "Cancel" button, the confirm button (filled, or the red outlined "Confirm"
// of removals) that follows enable and saving and shows a spinner while
// saving, and the red error line under the body. Enter presses the confirm
// button, Escape cancels; a confirm that returns true closes the dialog.
// A create or edit dialog opens on its first input. A question (a removal
// or destructive confirm) opens on its confirm button, so Enter answers it
// and Tab reaches Cancel; while that button waits for its enable flag the
// first control has the focus, and the button takes it once enabled, unless
// the user has moved on.
//
// Saving twice at once is refused by the flow itself, whatever the button
// shows, so a second Enter or click never sends a second request.

#include <QString>
#include <QWidget>

#include <functional>

#include <qcoro/qcorotask.h>

#include "controllers/dialog_save.h"
#include "core/observable.h"

class QPushButton;

namespace veltrix {

class BusyButton;

enum class ConfirmStyle {
  filled,       // the filled confirm button of create and edit dialogs
  removal,      // an outlined button with a red label, enabled whenever no removal runs
  destructive,  // a filled red button with a white label
  dangerText    // a text button with a red label, no frame: a question asked once, as removal answers it
};

struct StandardDialog {
  QString title;
  QWidget* body = nullptr;
  QString confirmLabel = QStringLiteral("Save");
  ConfirmStyle style = ConfirmStyle::filled;
  // Whether the confirm button stays enabled while a save runs (it still
  // shows the spinner, and the flow still refuses a second save).
  bool enabledWhileSaving = false;
  // Whether a removal or destructive confirm also waits for the enable flag
  // (a removal that first reads what depends on it).
  bool removalWaitsForEnable = false;
  // Called on confirm; true closes the dialog.
  std::function<QCoro::Task<bool>()> confirm;
  // Cancel at the bar's start and confirm at its end, instead of both at the end.
  bool actionsAtBothEnds = false;
};

// The body with the error line under it, the action bar, and the dialog
// shown over the main window; completes when the dialog has closed.
QCoro::Task<> showStandardDialog(StandardDialog dialog, DialogState& state);

// A removal question: "Cancel" and the red outlined "Confirm". A question
// that says more (its own confirm label, the filled red button or the red
// text button) changes these fields and shows it with `showStandardDialog`.
StandardDialog removalDialog(QString title, QWidget* body, std::function<QCoro::Task<bool>()> confirm);
QCoro::Task<> showRemovalDialog(QString title, QWidget* body, DialogState& state,
                                std::function<QCoro::Task<bool>()> confirm);

// The parts of an open standard dialog, found from inside it (for tests
// and for bodies that press confirm themselves).
BusyButton* confirmButtonOf(QWidget* inside);
QWidget* cancelButtonOf(QWidget* inside);

// Enter in `root` or any of its present children (buttons aside, which take
// Enter themselves) presses `button` while it is enabled.
void pressOnEnter(QWidget* root, QPushButton* button);

// A red, centred, wrapped line that follows an error text and hides while empty.
QWidget* dialogErrorLine(Observable<QString>& text, QWidget* parent = nullptr);

}  // namespace veltrix
