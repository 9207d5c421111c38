#include "widgets/window_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

#include <memory>

#include "widgets/keyboard.h"

namespace veltrix {

void returnFocusOnClose(QDialog* dialog, QWidget* opener) {
  auto closed = std::make_shared<bool>(false);
  QObject::connect(dialog, &QDialog::finished, dialog, [back = QPointer<QWidget>(opener), closed] {
    *closed = true;
    if (!back || !back->isVisible()) return;
    back->window()->activateWindow();
    back->setFocus(kProgramFocusReason);
  });
  // Gone with its page (the session ended) without closing: the window it
  // stood over takes the keys back, for the page shown now, once the old
  // page's teardown is over.
  QWidget* over = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
  if (!over) return;
  QObject::connect(dialog, &QObject::destroyed, over, [over, closed] {
    if (*closed) return;
    QMetaObject::invokeMethod(
        over, [over] { over->activateWindow(); }, Qt::QueuedConnection);
  });
}

void openWindowDialog(QDialog* dialog) {
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  returnFocusOnClose(dialog, QApplication::focusWidget());
  dialog->open();
}

}  // namespace veltrix
