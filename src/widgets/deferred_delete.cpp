/*
 * Hides widgets at once but leaves their deletion to the event loop, and looks up or moves the
 * keyboard focus within a widget.
 */
#include "widgets/deferred_delete.h"

#include <QApplication>
#include <QLayout>
#include <QWidget>

namespace veltrix {

void deleteWhenIdle(QWidget* widget) {
  if (!widget) return;
  widget->setObjectName(QString());
  for (QObject* child : widget->findChildren<QObject*>()) child->setObjectName(QString());
  widget->hide();
  widget->deleteLater();
}

void clearLayoutLater(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    // Spacers and nested layouts have no widget, and deleteWhenIdle ignores the null; deleting an
    // item leaves its widget alive.
    deleteWhenIdle(item->widget());
    delete item;
  }
}

bool holdsFocus(const QWidget* widget) {
  const QWidget* focused = QApplication::focusWidget();
  return focused && (focused == widget || widget->isAncestorOf(focused));
}

bool focusFirstControl(QWidget* root) {
  // The focus chain is a ring, so coming back to root ends the search.
  for (QWidget* widget = root->nextInFocusChain(); widget && widget != root; widget = widget->nextInFocusChain()) {
    if (!root->isAncestorOf(widget) || !widget->isEnabled() || !widget->isVisibleTo(root)) continue;
    if (!(widget->focusPolicy() & Qt::TabFocus)) continue;
    widget->setFocus(Qt::OtherFocusReason);
    return true;
  }
  return false;
}

}  // namespace veltrix
