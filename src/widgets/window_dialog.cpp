#include "widgets/window_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

#include "widgets/keyboard.h"

namespace veltrix {

void returnFocusOnClose(QDialog* dialog, QWidget* opener) {
  QObject::connect(dialog, &QDialog::finished, dialog, [back = QPointer<QWidget>(opener)] {
    if (!back || !back->isVisible()) return;
    back->window()->activateWindow();
    back->setFocus(kProgramFocusReason);
  });
}

void openWindowDialog(QDialog* dialog) {
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  returnFocusOnClose(dialog, QApplication::focusWidget());
  dialog->open();
}

}  // namespace veltrix
