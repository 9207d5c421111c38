#pragma once
// The grid's two panels over one table model: the data view scrolls both
// ways, the identifier view lies frozen over its first column and scrolls
// with it vertically; one selection, one vertical scroll. Group headers stay
// at the top while their rows pass under them (an overlay drawn from the
// precomputed group offsets). Cells are painted by a delegate; editing
// cells opens the status popover or toggles the check boxes.

#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <vector>

#include "modules/lotgrid/lot_grid_model.h"

namespace veltrix {

class LotGridTable;

class LotGridDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit LotGridDelegate(const LotGridModel& model, QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The lines drawn once across the panel: name strips and empty-community messages.
  static void paintTitleStrip(QPainter& p, const QRect& rect, const QString& text, bool identifier);
  static void paintHeaderCell(QPainter& p, const QRect& rect, const ColumnDefinition& column);

 private:
  bool hasKeyboardCursor(const QStyleOptionViewItem& option, const QModelIndex& index) const;

  const LotGridModel& model_;
};

// What a cell action asks of the page.
struct LotGridActions {
  // A status cell's editor, anchored below the cell (viewport rectangle of the data view).
  std::function<void(const QModelIndex&, QRect)> openEditor;
  // A check box or date cell was toggled (value already decided by the column).
  std::function<void(const QModelIndex&, ColumnValue)> submit;
  std::function<void(const QString& lotId)> openLot;
  std::function<void(std::uint32_t lotIndex)> openNotes;
  std::function<void(std::int64_t communityId, const QString& name)> showCommunity;
  std::function<void(std::int64_t communityId, QPoint globalPos)> communityMenu;
  std::function<void(std::int64_t communityId)> createLot;
};

class LotGridTable : public QTableView {
  Q_OBJECT
 public:
  LotGridTable(LotGridModel& model, LotGridActions actions, QWidget* parent = nullptr);

  // Row heights and column widths after the model was reset.
  void applyGeometry(double identifierWidth);
  void setIdentifierWidth(double width);
  QTableView* identifierView() const { return frozen_; }
  // Activates the current cell as Enter would.
  void activateCurrent();
  // Opens the notes of the current cell's lot, as Shift+Enter does.
  void openCurrentNotes();
  void scrollToOffset(double offset);
  double scrollOffset() const;

  static constexpr int kIdentifierGap = 4;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  void updateGeometries() override;

 private:
  void updateFrozenGeometry();
  // Gives the rows from `first` to `last` their lines' heights.
  void sizeRows(int first, int last);
  void activate(const QModelIndex& index, QPoint viewportPos, bool fromMouse);
  void handleIdentifierClick(const QModelIndex& index, QPoint posInCell, bool fromMouse);
  bool eventFilter(QObject* watched, QEvent* event) override;

  LotGridModel& model_;
  LotGridActions actions_;
  QTableView* frozen_ = nullptr;
  class StickyHeaderOverlay* overlay_ = nullptr;
  class IdentifierGrip* grip_ = nullptr;
  double identifierWidth_ = 275;
  // Rows given a height other than a lot's; a reset keeps row heights, so
  // they go back to a lot's before the next lines are sized.
  std::vector<int> sizedRows_;

  friend class StickyHeaderOverlay;
  friend class IdentifierGrip;
 Q_SIGNALS:
  void identifierDragged(double dx);
};

}  // namespace veltrix
