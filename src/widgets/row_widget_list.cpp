/*
 * Makes a list of row widgets work with the keyboard and screen readers. setRowWidget puts a
 * widget in its row, then brings its look, accessible interface and Tab order up to date. Qt asks
 * rowListFactory for interfaces, and those for the list and its rows store no row number but look
 * it up through rowOfWidget and the model each time. The Delete key becomes a click on the button
 * that markRowRemoval marked.
 */
#include "widgets/row_widget_list.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>

#include "widgets/accessible_interfaces.h"
#include "widgets/keyboard.h"

namespace veltrix {

namespace {

constexpr const char* kRowRemovalProperty = "rowRemoval";
// Set on a row's faint texts while the row is selected: grey on the
// selection's tint reads too faint, so the style sheet darkens them.
constexpr const char* kOnSelectionProperty = "onSelection";

// A style sheet rule on a dynamic property is not applied again by itself, so a changed label is
// unpolished and polished; the others skip that work. Null stands for a row without a widget.
void markSelected(QWidget* row, bool selected) {
  if (!row) return;
  for (QLabel* faint : row->findChildren<QLabel*>(QStringLiteral("secondaryText"))) {
    if (faint->property(kOnSelectionProperty).toBool() == selected) continue;
    faint->setProperty(kOnSelectionProperty, selected);
    faint->style()->unpolish(faint);
    faint->style()->polish(faint);
  }
}

// An index widget is a child of the viewport, and the viewport of the list. The last test turns
// away widgets under the list's other children, such as a scroll bar's container.
RowWidgetList* listOfRow(const QWidget* row) {
  const QWidget* viewport = row->parentWidget();
  auto* list = viewport ? qobject_cast<RowWidgetList*>(viewport->parentWidget()) : nullptr;
  return list && list->viewport() == viewport ? list : nullptr;
}

QModelIndex indexOfRow(const QWidget* row) {
  RowWidgetList* list = listOfRow(row);
  if (!list) return {};
  const int at = list->rowOfWidget(row);
  return at < 0 ? QModelIndex() : list->model()->index(at, 0, list->rootIndex());
}

// The list: one child per row, the row's widget.
class RowListAccessible : public QAccessibleWidget {
 public:
  explicit RowListAccessible(RowWidgetList* list) : QAccessibleWidget(list, QAccessible::List) {}

  // A row without a widget still counts here, but child() gives null for it.
  int childCount() const override { return list()->model() ? list()->model()->rowCount(list()->rootIndex()) : 0; }

  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    QWidget* row = list()->indexWidget(list()->model()->index(index, 0, list()->rootIndex()));
    return row ? QAccessible::queryAccessibleInterface(row) : nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto* row = child ? qobject_cast<const QWidget*>(child->object()) : nullptr;
    return row ? list()->rowOfWidget(row) : -1;
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    const QModelIndex index = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
  }

 private:
  RowWidgetList* list() const { return static_cast<RowWidgetList*>(widget()); }
};

// A row: a list item named by its item's text, selected and focused as the
// view's cursor says; its children are the row widget's own.
class RowAccessible : public QAccessibleWidget {
 public:
  explicit RowAccessible(QWidget* row) : QAccessibleWidget(row, QAccessible::ListItem) {}

  QString text(QAccessible::Text kind) const override {
    if (kind != QAccessible::Name) return QAccessibleWidget::text(kind);
    // For a widget in no row the index is invalid and its data empty, and so is the name.
    const QModelIndex index = indexOfRow(widget());
    const QString text = index.data(Qt::AccessibleTextRole).toString();
    return text.isEmpty() ? index.data(Qt::DisplayRole).toString() : text;
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    RowWidgetList* list = listOfRow(widget());
    const QModelIndex index = indexOfRow(widget());
    if (!list || !index.isValid()) return state;
    state.focusable = true;
    state.focused = list->hasFocus() && list->currentIndex() == index;
    if (list->selectionMode() != QAbstractItemView::NoSelection) {
      state.selectable = true;
      state.selected = list->selectionModel() && list->selectionModel()->isSelected(index);
    }
    return state;
  }

  // The widget's real parent is the viewport, but RowListAccessible gives the rows as its direct
  // children, so the way up has to skip the viewport too.
  QAccessibleInterface* parent() const override {
    RowWidgetList* list = listOfRow(widget());
    return list ? QAccessible::queryAccessibleInterface(list) : QAccessibleWidget::parent();
  }
};

// Null leaves the object to Qt's other factories. The search through the rows comes last, after
// the cheap tests.
QAccessibleInterface* rowListFactory(const QString&, QObject* object) {
  if (auto* list = qobject_cast<RowWidgetList*>(object)) return new RowListAccessible(list);
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget && !widget->isWindow() && listOfRow(widget) && listOfRow(widget)->rowOfWidget(widget) >= 0) {
    return new RowAccessible(widget);
  }
  return nullptr;
}

// The controls of `row` that Tab stops at, in the order they were put in the
// row: once chained, they no longer follow the row in the focus chain.
QList<QWidget*> tabStopsOf(QWidget* row) {
  QList<QWidget*> stops;
  for (QWidget* w : row->findChildren<QWidget*>()) {
    // Qt::StrongFocus includes TabFocus and passes, ClickFocus does not. A widget with a focus
    // proxy hands its focus on, so it is no stop of its own.
    if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy()) stops << w;
  }
  return stops;
}

}  // namespace

RowWidgetList::RowWidgetList(QWidget* parent) : QListView(parent) {
  // A factory serves the whole program, so the first list installs it and later ones skip this.
  static const bool installed = [] {
    QAccessible::installFactory(&rowListFactory);
    return true;
  }();
  Q_UNUSED(installed);
  installAccessibleInterfaces();
  keepItemFocusWithView(this);
}

void RowWidgetList::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  QListView::selectionChanged(selected, deselected);
  // Only rows whose selection changed come in; a row that gets its widget later is marked in
  // setRowWidget.
  for (const QModelIndex& index : deselected.indexes()) markSelected(indexWidget(index), false);
  for (const QModelIndex& index : selected.indexes()) markSelected(indexWidget(index), true);
}

void RowWidgetList::setRowWidget(const QModelIndex& index, QWidget* row) {
  // This comes first, as it makes the row a child of the viewport, by which listOfRow and the
  // factory know it. The view owns the widget from here on.
  setIndexWidget(index, row);
  markSelected(row, selectionModel() && selectionModel()->isSelected(index));
  // The row's interface may have been made before it was a row (a name set
  // as it was built asks for it), as an unnamed filler.
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(row);
  if (face && face->role() != QAccessible::ListItem) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
  }
  // The chain goes on from the last control of the nearest row above that has one, or from the
  // list itself. With X in row 0, none in row 1 and A and B in row 2, Tab goes X, A, B.
  QWidget* previous = this;
  for (int above = index.row() - 1; above >= 0; --above) {
    if (QWidget* widget = indexWidget(model()->index(above, 0, rootIndex()))) {
      if (const QList<QWidget*> stops = tabStopsOf(widget); !stops.isEmpty()) {
        previous = stops.back();
        break;
      }
    }
  }
  for (QWidget* stop : tabStopsOf(row)) {
    setTabOrder(previous, stop);
    previous = stop;
  }
}

// Compares row by row, so the cost grows with the list. `widget` must not be null, as a row
// without a widget would equal it.
int RowWidgetList::rowOfWidget(const QWidget* widget) const {
  if (!model()) return -1;
  const int rows = model()->rowCount(rootIndex());
  for (int row = 0; row < rows; ++row) {
    if (indexWidget(model()->index(row, 0, rootIndex())) == widget) return row;
  }
  return -1;
}

void RowWidgetList::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && currentIndex().isValid()) {
    if (QWidget* row = indexWidget(currentIndex())) {
      for (auto* button : row->findChildren<QAbstractButton*>()) {
        // A button never marked lacks the property, which reads as false. When no button
        // qualifies, the key goes on to QListView.
        if (button->property(kRowRemovalProperty).toBool() && button->isVisible() && button->isEnabled()) {
          // The click may take the row away, so only the event is touched after it.
          button->click();
          event->accept();
          return;
        }
      }
    }
  }
  QListView::keyPressEvent(event);
}

void markRowRemoval(QAbstractButton* button) { button->setProperty(kRowRemovalProperty, true); }

}  // namespace veltrix
