#include "widgets/keyboard.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QWidget>

namespace veltrix {

namespace {

bool insideChrome(const QWidget* widget, const QWidget* root) {
  for (const QWidget* w = widget; w && w != root; w = w->parentWidget()) {
    if (w->property(kFrameChromeProperty).toBool()) return true;
  }
  return false;
}

}  // namespace

bool isInputWidget(const QWidget* widget) {
  if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)) return true;
  if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->isEditable();
  if (const auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->isReadOnly();
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->isReadOnly();
  return false;
}

QWidget* firstInput(QWidget* root) {
  // The Tab chain is the order the user moves in; it is a ring through the window.
  QWidget* widget = root->nextInFocusChain();
  for (; widget && widget != root; widget = widget->nextInFocusChain()) {
    if (!root->isAncestorOf(widget)) continue;
    if (!isInputWidget(widget) || !widget->isEnabled() || !widget->isVisibleTo(root)) continue;
    if (widget->focusPolicy() == Qt::NoFocus || insideChrome(widget, root)) continue;
    return widget;
  }
  return nullptr;
}

QWidget* firstFocusable(QWidget* root, const QWidget* skip) {
  const auto takesTab = [root](const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() && widget->isEnabled() &&
           (widget == root || widget->isVisibleTo(root)) && !insideChrome(widget, root);
  };
  if (root->isVisible() && takesTab(root)) return root;
  for (QWidget* widget = root->nextInFocusChain(); widget && widget != root; widget = widget->nextInFocusChain()) {
    if (!root->isAncestorOf(widget) || (skip && (widget == skip || skip->isAncestorOf(widget)))) continue;
    if (takesTab(widget)) return widget;
  }
  return nullptr;
}

bool focusFirstInput(QWidget* root) {
  QWidget* input = firstInput(root);
  if (!input) return false;
  input->setFocus(Qt::OtherFocusReason);
  return true;
}

void setUpKeyboardTable(QTableView* table, QAbstractItemView::SelectionMode selection) {
  table->setSelectionMode(selection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setTabKeyNavigation(false);
}

}  // namespace veltrix
