#include "widgets/keyboard.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

#include "widgets/veltrix_dialog.h"

namespace veltrix {

namespace {

bool insideChrome(const QWidget* widget, const QWidget* root) {
  for (const QWidget* w = widget; w && w != root; w = w->parentWidget()) {
    if (w->property(kFrameChromeProperty).toBool()) return true;
  }
  return false;
}

// The focused button takes Enter before anything above it sees the key.
class EnterPressesButtons : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!enter || (key->modifiers() & ~Qt::KeypadModifier) || key->isAutoRepeat()) return false;
    auto* button = pressableButton(watched);
    if (!button || !button->isEnabled() || !button->hasFocus()) return false;
    button->click();
    return true;
  }

 private:
  static QAbstractButton* pressableButton(QObject* watched) {
    // A push button that is a default one already takes Enter itself.
    if (auto* push = qobject_cast<QPushButton*>(watched)) return push->autoDefault() ? nullptr : push;
    // In a dialog Enter confirms, also from its small tool buttons (a chosen
    // value's remove button takes the focus once the value is chosen).
    auto* tool = qobject_cast<QToolButton*>(watched);
    return tool && !insideDialog(tool) ? tool : nullptr;
  }
  static bool insideDialog(const QWidget* widget) {
    const QList<QWidget*> panels = openDialogPanels();
    return std::any_of(panels.begin(), panels.end(), [widget](QWidget* panel) { return panel->isAncestorOf(widget); });
  }
};

}  // namespace

bool isInputWidget(const QWidget* widget) {
  if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)) return true;
  if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->isEditable();
  if (const auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->isReadOnly();
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->isReadOnly();
  return false;
}

namespace {

QWidget* firstInputIn(QWidget* root, bool chromeToo) {
  // The Tab chain is the order the user moves in; it is a ring through the window.
  QWidget* widget = root->nextInFocusChain();
  for (; widget && widget != root; widget = widget->nextInFocusChain()) {
    if (!root->isAncestorOf(widget)) continue;
    if (!isInputWidget(widget) || !widget->isEnabled() || !widget->isVisibleTo(root)) continue;
    if (widget->focusPolicy() == Qt::NoFocus || (!chromeToo && insideChrome(widget, root))) continue;
    return widget;
  }
  return nullptr;
}

}  // namespace

QWidget* firstInput(QWidget* root) { return firstInputIn(root, false); }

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

void focusNextStopWithin(QWidget* part, bool next) {
  QWidget* from = QApplication::focusWidget();
  if (!from || !part->isAncestorOf(from)) from = part;
  const auto step = [next](QWidget* widget) {
    return next ? widget->nextInFocusChain() : widget->previousInFocusChain();
  };
  for (QWidget* widget = step(from); widget && widget != from; widget = step(widget)) {
    if (part->isAncestorOf(widget) && firstFocusable(widget) == widget) {
      widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return;
    }
  }
}

QList<QWidget*> tabStopsIn(const QWidget* part) {
  QList<QWidget*> stops;
  QWidget* start = part->window();
  QWidget* widget = start;
  do {
    if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() &&
        (widget == part || part->isAncestorOf(widget))) {
      stops << widget;
    }
    widget = widget->nextInFocusChain();
  } while (widget && widget != start);
  return stops;
}

void chainTabStops(const QList<QWidget*>& parts) {
  QList<QList<QWidget*>> stopsOfPart(parts.size());
  QList<QWidget*> seen;
  for (qsizetype i = parts.size() - 1; i >= 0; --i) {
    if (!parts[i]) continue;
    for (QWidget* stop : tabStopsIn(parts[i])) {
      // The innermost part: listed parts inside this one took theirs already.
      bool inner = false;
      for (qsizetype j = 0; j < parts.size() && !inner; ++j) {
        inner = j != i && parts[j] && parts[i]->isAncestorOf(parts[j]) &&
                (stop == parts[j] || parts[j]->isAncestorOf(stop));
      }
      if (!inner && !seen.contains(stop)) {
        stopsOfPart[i] << stop;
        seen << stop;
      }
    }
  }
  QWidget* previous = nullptr;
  for (const QList<QWidget*>& stops : stopsOfPart) {
    for (QWidget* stop : stops) {
      if (previous) QWidget::setTabOrder(previous, stop);
      previous = stop;
    }
  }
}

bool focusFirstInput(QWidget* root) {
  QWidget* input = firstInput(root);
  if (!input) return false;
  input->setFocus(Qt::OtherFocusReason);
  return true;
}

bool focusOpenedPage(QWidget* root) {
  QWidget* target = firstInputIn(root, false);
  if (!target) target = firstInputIn(root, true);
  if (!target) target = firstFocusable(root);
  if (!target) return false;
  target->setFocus(Qt::OtherFocusReason);
  return true;
}

namespace {

// Qt tells screen readers that a table's current cell has the focus even
// once the table has lost it, so the cell stays "focused" after Tab has
// moved on. The table drops its cursor while it is left and takes the same
// cell back when the keyboard returns, before Qt announces the cell (the
// cell at the same place when new rows came meanwhile).
class CellFocusFollowsTable : public QObject {
 public:
  explicit CellFocusFollowsTable(QTableView* table) : QObject(table), table_(table) { table->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    QItemSelectionModel* cursor = table_->selectionModel();
    if (!cursor) return false;
    if (event->type() == QEvent::FocusOut && cursor->currentIndex().isValid()) {
      const QModelIndex current = cursor->currentIndex();
      left_ = current;
      leftPlace_ = {current.row(), current.column()};
      cursor->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
      tellCellLeft(current);
    } else if (event->type() == QEvent::FocusIn && !cursor->currentIndex().isValid()) {
      const QModelIndex back = cellLeft();
      if (back.isValid()) cursor->setCurrentIndex(back, QItemSelectionModel::NoUpdate);
    }
    return false;
  }

 private:
  QModelIndex cellLeft() const {
    if (left_.isValid()) return left_;
    const QAbstractItemModel* model = table_->model();
    if (!model || leftPlace_.first < 0) return {};
    const QModelIndex place = model->index(leftPlace_.first, leftPlace_.second, table_->rootIndex());
    return place.flags() & Qt::ItemIsEnabled ? place : QModelIndex();
  }

  void tellCellLeft(const QModelIndex& index) {
    if (!QAccessible::isActive()) return;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(table_);
    QAccessibleTableInterface* cells = face ? face->tableInterface() : nullptr;
    QAccessibleInterface* cell = cells ? cells->cellAt(index.row(), index.column()) : nullptr;
    if (!cell) return;
    QAccessible::State changed;
    changed.focused = true;
    QAccessibleStateChangeEvent event(cell, changed);
    QAccessible::updateAccessibility(&event);
  }

  QTableView* table_;
  QPersistentModelIndex left_;
  std::pair<int, int> leftPlace_{-1, -1};
};

}  // namespace

void setUpKeyboardTable(QTableView* table, QAbstractItemView::SelectionMode selection) {
  new CellFocusFollowsTable(table);
  table->setSelectionMode(selection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setTabKeyNavigation(false);
}

void installEnterPressesButtons() {
  static const bool installed = [] {
    qApp->installEventFilter(new EnterPressesButtons(qApp));
    return true;
  }();
  Q_UNUSED(installed);
}

}  // namespace veltrix
