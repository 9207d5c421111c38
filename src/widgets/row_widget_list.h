#pragma once
// A list view whose rows are widgets (index widgets): the dense rows of the
// detail cards with their × buttons, the division list, the note cards.
//
// Qt's own accessibility for item views shows the cells alone, so a screen
// reader never meets a control inside a row widget. This view's interface
// shows each row as a list item named by the item's accessible text, with
// the row's own controls as its children. The Delete key on the current row
// presses the row's removal button (see `markRowRemoval`), and
// `setRowWidget` puts the row's controls in Tab order after those of the
// rows above it, so Tab from the list walks the row actions top down.
// The current row is focused for a screen reader only while the list has
// the keyboard (`keepItemFocusWithView`).

#include <QListView>

class QAbstractButton;

namespace veltrix {

class RowWidgetList : public QListView {
  Q_OBJECT
 public:
  explicit RowWidgetList(QWidget* parent = nullptr);

  // Shows `row` in the row of `index` and chains its controls into the Tab
  // order after the rows before it. Rows are set top down.
  void setRowWidget(const QModelIndex& index, QWidget* row);
  // The row (of column 0) that shows `widget`, -1 when none does.
  int rowOfWidget(const QWidget* widget) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
};

// Marks the button the Delete key presses on its row.
void markRowRemoval(QAbstractButton* button);

}  // namespace veltrix
