/*
 * Draws the grouped task list, keeps the current group's headers in view during scrolling, and
 * turns clicks and keys into calls of the TaskTableActions callbacks. The delegate paints by the
 * kind of line, and its static functions also serve the held header and the click tests, so
 * drawing and hit areas share their geometry. TaskTable sizes header lines as rows arrive, while
 * applyGeometry does so for the whole table and sets the column widths. Scrolling, resizing and a
 * new scroll range lead to refreshSticky, which places the held header from the scroll position.
 */
#include "modules/tasks/order_tasks_table.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "controllers/glyph_codes.h"
#include "modules/lotgrid/cell_painter.h"
#include "modules/tasks/status_elements.h"
#include "widgets/colors.h"
#include "widgets/common_identifier.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/row_resize_batch.h"
#include "widgets/theme.h"

namespace veltrix {

using namespace tasklist;
using Kind = TaskLine::Kind;

namespace {

constexpr int kCellPadding = 16;
constexpr int kHeaderCellPadding = 8;
constexpr int kIconSize = 18;
constexpr int kIconGap = 8;
constexpr int kCheckSize = 18;
constexpr int kCrossButton = 30;
constexpr int kCrossIcon = 12;
constexpr int kSpinnerSize = 16;
constexpr int kChipGap = 24;
constexpr int kChipHeight = 28;
constexpr int kChipPadding = 12;
constexpr int kCorner = 4;
constexpr int kRowLineAlpha = 100;
constexpr int kSecondaryGap = 16;
// Flexible column widths, in the order of the columns.
constexpr int kFlex[kColumnCount] = {8, 6, 6, 10, 5, 5};

QColor rowLine() { return withAlpha(GlobalTheme::theme().dividerColor, kRowLineAlpha); }

// The rounded shape is made 4 pixels wider than the bar and, at an end that should be square, 4
// pixels longer. The clip to the bar then cuts those corners off, so only the left corners of a
// rounded end show.
void paintSidebar(QPainter& p, const QRect& rect, bool roundTop, bool roundBottom) {
  QPainterPath path;
  const QRectF bar(rect.left(), rect.top(), JobSiteTasksController::sidebarWidth, rect.height());
  path.addRoundedRect(bar.adjusted(0, roundTop ? 0 : -kCorner, kCorner, roundBottom ? 0 : kCorner), kCorner, kCorner);
  p.save();
  p.setClipRect(bar);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(path, GlobalTheme::theme().primaryColor);
  p.restore();
}

// Centres icon, gap and text as one block: text 74 wide makes 18 + 8 + 74 = 100, which in a cell
// of 200 starts 50 from the left. A block wider than the cell starts at its left edge instead of
// before it.
void paintCentredIconText(QPainter& p, const QRect& rect, char32_t glyph, const QString& text) {
  const auto& theme = GlobalTheme::theme();
  const int textWidth = p.fontMetrics().horizontalAdvance(text);
  const int total = kIconSize + kIconGap + textWidth;
  const int x = rect.left() + std::max(0, (rect.width() - total) / 2);
  // QRect's centre rounds down for even heights, hence the + 1: in a cell 40 high the centre is
  // 19, and 19 - 9 + 1 = 11 leaves 11 pixels above and below the icon.
  p.drawPixmap(QPoint(x, rect.center().y() - kIconSize / 2 + 1), glyphPixmap(glyph, theme.disabledColor, kIconSize));
  p.setPen(theme.bodyTextColor);
  p.drawText(QRect(x + kIconSize + kIconGap, rect.top(), rect.right() - x - kIconSize - kIconGap, rect.height()),
             Qt::AlignVCenter | Qt::AlignLeft, text);
}

void paintCheckBox(QPainter& p, const QRect& box, bool checked) {
  const auto& theme = GlobalTheme::theme();
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  if (checked) {
    p.setPen(Qt::NoPen);
    p.setBrush(theme.primaryColor);
    p.drawRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), 2, 2);
    p.setPen(QPen(theme.colorScheme.onPrimary, 2));
    p.drawPolyline(
        QPolygonF({QPointF(box.left() + 4.5, box.center().y() + 0.5), QPointF(box.left() + 7.5, box.bottom() - 4.5),
                   QPointF(box.right() - 3.5, box.top() + 5.5)}));
  } else {
    p.setPen(QPen(theme.disabledColor, 2));
    p.setBrush(Qt::NoBrush);
    // The 2 pixel pen is centred on its path, so an inset of 2 puts the outer edge at 1, level
    // with the filled box of the checked state.
    p.drawRoundedRect(QRectF(box).adjusted(2, 2, -2, -2), 2, 2);
  }
  p.restore();
}

void paintSpinner(QPainter& p, const QRect& box) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(GlobalTheme::theme().primaryColor, 2, Qt::SolidLine, Qt::RoundCap));
  // Qt counts arc angles in sixteenths of a degree, with negative spans clockwise: this runs from
  // twelve o'clock round to nine and leaves the upper left quarter open.
  p.drawArc(QRectF(box).adjusted(1, 1, -1, -1), 90 * 16, -270 * 16);
  p.restore();
}

// The lot identifier as CommonIdentifier draws it, without a widget per cell.
void paintIdentifier(QPainter& p, const QRect& rect, const db::JobSiteTaskExpanded& task) {
  const auto spans = commonIdentifierSpans(task.identifierMethod, task.identifier, task.jobAddress, std::nullopt);
  const IdentifierColors colors = commonIdentifierColors(GlobalTheme::theme().isLight(), true);
  int x = rect.left();
  for (const IdentifierSpan& span : spans) {
    // Only a secondary span is set apart; primary and zero pad spans follow each other directly,
    // so the number reads as one.
    if (span.role == IdentifierSpan::Role::secondary) x += kSecondaryGap;
    const QColor color = span.role == IdentifierSpan::Role::primary     ? colors.primary
                         : span.role == IdentifierSpan::Role::secondary ? colors.secondary
                                                                        : colors.zeroPad;
    const int room = rect.right() - x;
    // Once the cell is full, the remaining spans are dropped. A span that only partly fits is
    // elided to the room left.
    if (room <= 0) break;
    p.setPen(color);
    const QString text = p.fontMetrics().elidedText(span.text, Qt::ElideRight, room);
    p.drawText(QRect(x, rect.top(), room, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    x += p.fontMetrics().horizontalAdvance(text);
  }
}

}  // namespace

// --- delegate

TaskTableDelegate::TaskTableDelegate(const TaskListModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

// Both the painting and the click tests take the chip from here, so they must pass the same font.
// A name 200 pixels wide in a header at x = 0 is given 201, which puts the chip at 16 + 201 + 24 =
// 241. The name gets at most half the header's width, so a long one cannot push the chip out of
// it.
QRect TaskTableDelegate::marketChipRect(const QRect& header, const TaskGroup& group, const QFont& font) {
  QFont name = font;
  name.setPixelSize(16);
  name.setBold(true);
  // Rounded up, so eliding to this width never cuts a name that fits.
  const int nameWidth =
      std::min(int(std::ceil(QFontMetricsF(name).horizontalAdvance(group.accountName))) + 1, header.width() / 2);
  QFont chip = font;
  chip.setPixelSize(14);
  const int chipWidth = QFontMetrics(chip).horizontalAdvance(group.marketName) + 2 * kChipPadding;
  return QRect(header.left() + kLeftPadding + nameWidth + kChipGap, header.center().y() - kChipHeight / 2, chipWidth,
               kChipHeight);
}

void TaskTableDelegate::paintBuilderHeader(QPainter& p, const QRect& rect, const TaskGroup& group) {
  const auto& theme = GlobalTheme::theme();
  p.save();
  p.fillRect(rect, theme.scaffoldBackgroundColor);
  // Worked out before the bold font is set on the painter: the chip's width is measured with the
  // font passed in, and only its size is changed there, not its weight.
  const QRect chip = marketChipRect(rect, group, p.font());
  QFont name = p.font();
  name.setPixelSize(16);
  name.setBold(true);
  p.setFont(name);
  p.setPen(theme.primaryColor);
  // The chip's position worked backwards, which gives the name exactly the width that
  // marketChipRect reserved for it.
  const QRect nameRect(rect.left() + kLeftPadding, rect.top(), chip.left() - kChipGap - rect.left() - kLeftPadding,
                       rect.height());
  p.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
             p.fontMetrics().elidedText(group.accountName, Qt::ElideRight, nameRect.width()));
  QFont chipFont = p.font();
  chipFont.setPixelSize(14);
  // The font was copied from the bold one set for the name.
  chipFont.setBold(false);
  p.setFont(chipFont);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(theme.dividerColor, 1));
  p.setBrush(theme.cardColor);
  // Half a pixel inward puts the 1 pixel outline on whole pixels, so it stays sharp with
  // antialiasing on.
  p.drawRoundedRect(QRectF(chip).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  p.setPen(theme.bodyTextColor);
  p.drawText(chip, Qt::AlignCenter, group.marketName);
  p.restore();
}

void TaskTableDelegate::paintColumnHeaderCell(QPainter& p, const QRect& rect, int column) {
  const auto& theme = GlobalTheme::theme();
  p.save();
  p.fillRect(rect, theme.cardColor);
  QRect inner = rect;
  // The first column also holds the left padding and the coloured bar. Both are taken off `inner`,
  // so the title is centred over the part where the cells have their content.
  if (column == 0) {
    p.fillRect(QRect(rect.left(), rect.top(), kLeftPadding, rect.height()), theme.scaffoldBackgroundColor);
    inner.setLeft(rect.left() + kLeftPadding);
    // The bar begins at this line with a round top; the task rows below continue it with square
    // ends.
    paintSidebar(p, inner, true, false);
    inner.setLeft(inner.left() + int(JobSiteTasksController::sidebarWidth));
  }
  p.setPen(rowLine());
  p.drawLine(rect.topRight(), rect.bottomRight());
  QFont bold = p.font();
  bold.setBold(true);
  p.setFont(bold);
  p.setPen(theme.bodyTextColor);
  p.drawText(inner.adjusted(kHeaderCellPadding, 0, -kHeaderCellPadding, 0), Qt::AlignCenter,
             TaskListModel::columnTitle(column));
  p.restore();
}

// The cross sits at the right end of the cell, the check box and the spinner at the left. In a
// cell whose right edge is 199 the cross button starts at 199 - 16 - 30 + 1 = 154 and ends at 183,
// 16 pixels short of the edge. Painting and clicks both use this rectangle, so a change here moves
// the two together.
QRect TaskTableDelegate::completedControlRect(const QRect& cell, TaskListModel::CompletedCell kind) {
  if (kind == TaskListModel::CompletedCell::date) {
    return QRect(cell.right() - kCellPadding - kCrossButton + 1, cell.center().y() - kCrossButton / 2 + 1, kCrossButton,
                 kCrossButton);
  }
  const int size = kind == TaskListModel::CompletedCell::saving ? kSpinnerSize : kCheckSize;
  return QRect(cell.left() + kCellPadding, cell.center().y() - size / 2 + 1, size, size);
}

void TaskTableDelegate::paintTask(QPainter& p, const QRect& cellRect, int column,
                                  const db::JobSiteTaskExpanded& task) const {
  const auto& theme = GlobalTheme::theme();
  QRect rect = cellRect;
  if (column == identifier) {
    p.fillRect(QRect(rect.left(), rect.top(), kLeftPadding, rect.height()), theme.scaffoldBackgroundColor);
    rect.setLeft(rect.left() + kLeftPadding);
    paintSidebar(p, rect, false, false);
    rect.setLeft(rect.left() + int(JobSiteTasksController::sidebarWidth));
  }
  p.fillRect(rect, theme.dialogBackgroundColor);
  p.setPen(rowLine());
  // Each row draws the line above itself; the one below a group's last row is added in paint().
  p.drawLine(rect.topLeft(), rect.topRight());
  p.drawLine(cellRect.topRight(), cellRect.bottomRight());
  const QRect inner = rect.adjusted(kCellPadding, 0, -kCellPadding, 0);
  p.setPen(theme.bodyTextColor);
  switch (column) {
    case identifier: {
      paintIdentifier(p, inner, task);
      break;
    }
    case community:
    case tasklist::task: {
      const QString& text = column == community ? task.communityName : task.taskName;
      p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft,
                 p.fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
      break;
    }
    case status:
      paintStatusElements(p, rect, taskStatusElements(task), theme.primaryColor);
      break;
    case created:
      paintCentredIconText(p, rect, glyphs::calendar, displayTaskDate(task.createdAt));
      break;
    case completed: {
      bool checked = false;
      const auto kind = model_.completedCell(task, &checked);
      const QRect control = completedControlRect(rect, kind);
      switch (kind) {
        case TaskListModel::CompletedCell::checkbox:
          paintCheckBox(p, control, checked);
          break;
        case TaskListModel::CompletedCell::saving:
          paintSpinner(p, control);
          break;
        case TaskListModel::CompletedCell::date: {
          // The date is centred in what remains beside the cross button, so the two do not
          // overlap.
          paintCentredIconText(p, rect.adjusted(kCellPadding, 0, -kCellPadding - kCrossButton, 0), glyphs::calendar,
                               displayTaskDate(*task.taskCompletedAt));
          // Centres the icon in its button: (30 - 12) / 2 leaves 9 pixels on each side.
          const QRect icon(control.center().x() - kCrossIcon / 2 + 1, control.center().y() - kCrossIcon / 2 + 1,
                           kCrossIcon, kCrossIcon);
          p.drawPixmap(icon.topLeft(), glyphPixmap(glyphs::close, theme.disabledColor, kCrossIcon));
          break;
        }
      }
      break;
    }
    default:
      break;
  }
}

void TaskTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QPainter& p = *painter;
  const TaskLine& line = model_.lines()[std::size_t(index.row())];
  p.save();
  p.setClipRect(option.rect);
  switch (line.kind) {
    case Kind::builderHeader:
      paintBuilderHeader(p, option.rect, model_.groups()[std::size_t(line.group)]);
      break;
    case Kind::columnHeader:
      paintColumnHeaderCell(p, option.rect, index.column());
      break;
    case Kind::task: {
      // taskAt cannot give null here: the line is a task and its index comes from a row in the
      // table.
      paintTask(p, option.rect, index.column(), *model_.taskAt(index.row()));
      // The table's bottom line under the group's last row.
      const int next = index.row() + 1;
      // lines() also holds those not yet in the table, so a group that is still being filled in
      // does not get its closing line too early.
      if (next < int(model_.lines().size()) && model_.lines()[std::size_t(next)].kind == Kind::task) break;
      p.setPen(rowLine());
      p.drawLine(option.rect.bottomLeft() + QPoint(index.column() == identifier ? kLeftPadding : 0, 0),
                 option.rect.bottomRight());
      break;
    }
    case Kind::bottomPadding:
      p.fillRect(option.rect, GlobalTheme::theme().scaffoldBackgroundColor);
      break;
  }
  // Drawn last so that the cell's content does not cover it, and inset so that the clip does not
  // cut it.
  if (option.state & QStyle::State_HasFocus) paintFocusRing(p, QRectF(option.rect).adjusted(1, 1, -1, -1));
  p.restore();
}

// --- sticky header

class StickyTaskHeader : public QWidget {
 public:
  // The parent is the table and not its viewport, so scrolling the viewport's contents does not
  // carry this widget along. It needs no system background because paintEvent fills its whole
  // area.
  explicit StickyTaskHeader(TaskTable& table) : QWidget(&table), table_(table) {
    setAttribute(Qt::WA_NoSystemBackground);
  }

  // Takes a fresh group and shift from the table and fits the widget to what is still visible:
  // with top_ at -30 it is 112 - 30 = 82 high. At -112 or less nothing is left, so it hides and
  // the table below gets the mouse again.
  void refresh() {
    const auto [group, top] = table_.stickyGroup();
    group_ = group;
    top_ = top;
    const QRect viewport = table_.viewport()->geometry();
    const int height = int(kGroupHeaderHeight + top_);
    if (group_ < 0 || height <= 0) {
      hide();
      return;
    }
    setGeometry(viewport.left(), viewport.top(), viewport.width(), height);
    show();
    raise();
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (group_ < 0) return;
    QPainter p(this);
    const TaskGroup& group = table_.model_.groups()[std::size_t(group_)];
    // Shifts the drawing up, so the upper part of the headers leaves first while the next group
    // pushes.
    p.translate(0, top_);
    // Positions come from the table's columns, so the held header follows horizontal scrolling and
    // the column widths.
    const int left = table_.columnViewportPosition(0);
    int right = left;
    for (int c = 0; c < kColumnCount; ++c) right += table_.columnWidth(c);
    p.fillRect(QRect(0, 0, width(), kGroupHeaderHeight), GlobalTheme::theme().scaffoldBackgroundColor);
    TaskTableDelegate::paintBuilderHeader(p, QRect(left, 0, right - left, kBuilderHeaderHeight), group);
    for (int c = 0; c < kColumnCount; ++c) {
      TaskTableDelegate::paintColumnHeaderCell(
          p, QRect(table_.columnViewportPosition(c), kBuilderHeaderHeight, table_.columnWidth(c), kColumnHeaderHeight),
          c);
    }
    paintCursor(p, group, QRect(left, 0, right - left, kBuilderHeaderHeight));
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (group_ < 0 || event->button() != Qt::LeftButton) return;
    const TaskGroup& group = table_.model_.groups()[std::size_t(group_)];
    // Undoes the shift used for painting: with top_ at -30, a click at y = 5 is at 35 within the
    // header.
    const QPoint pos = event->position().toPoint() - QPoint(0, int(top_));
    const QRect header(table_.columnViewportPosition(0), 0, int(JobSiteTasksController::tableWidth),
                       kBuilderHeaderHeight);
    if (TaskTableDelegate::marketChipRect(header, group, font()).contains(pos) && table_.actions_.selectMarket) {
      table_.actions_.selectMarket(group.marketId);
    }
  }

 private:
  // The held header lines cover the table's own: the keyboard's ring on one
  // of them is drawn here.
  void paintCursor(QPainter& p, const TaskGroup& group, const QRect& builderLine) const {
    const QModelIndex current = table_.currentIndex();
    if (!table_.hasFocus() || !current.isValid()) return;
    // The builder line is a single cell, so the ring goes round all of it whatever the current
    // column is.
    if (current.row() == group.firstLine) {
      paintFocusRing(p, QRectF(builderLine).adjusted(1, 1, -1, -1));
    } else if (current.row() == group.firstLine + 1) {
      const QRectF cell(table_.columnViewportPosition(current.column()), kBuilderHeaderHeight,
                        table_.columnWidth(current.column()), kColumnHeaderHeight);
      paintFocusRing(p, cell.adjusted(1, 1, -1, -1));
    }
  }

  TaskTable& table_;
  int group_ = -1;
  double top_ = 0;
};

// --- table

TaskTable::TaskTable(TaskListModel& model, TaskTableActions actions, QWidget* parent)
    : QTableView(parent), model_(model), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("taskTable"));
  setAccessibleName(QStringLiteral("Tasks"));
  setModel(&model_);
  setItemDelegate(new TaskTableDelegate(model_, this));
  setShowGrid(false);
  setWordWrap(false);
  setUpKeyboardTable(this, QAbstractItemView::NoSelection);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFrameShape(QFrame::NoFrame);
  setMouseTracking(true);
  verticalHeader()->hide();
  horizontalHeader()->hide();
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Gives task rows their height without a call for each. The closing line takes it as well, so
  // kBottomPadding has to stay equal to kRowHeight; only header lines are sized one by one.
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setMinimumSectionSize(1);
  sticky_ = new StickyTaskHeader(*this);
  sticky_->hide();
  // The range can change with no scrolling at all, for instance when more rows arrive.
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { refreshSticky(); });
  // Connected after setModel, so the view's own headers have already taken in the new rows when
  // their heights are set.
  connect(&model_, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { sizeHeaderRows(first, last); });
}

// Brings the table back to plain rows before it lays out the headers again: spans are cleared and
// the rows sized as headers last time return to the task height, since other lines may now be
// there. Rows beyond the present count are skipped.
void TaskTable::applyGeometry() {
  clearSpans();
  {
    const RowResizeBatch batch{this};
    const int rows = model_.rowCount();
    for (int row : headerRows_) {
      if (row < rows) setRowHeight(row, kRowHeight);
    }
    headerRows_.clear();
  }
  // With no rows `last` is -1 and nothing is sized.
  sizeHeaderRows(0, model_.rowCount() - 1);
  const double available = JobSiteTasksController::tableWidth - kLeftPadding - JobSiteTasksController::sidebarWidth;
  int flexTotal = 0;
  for (int flex : kFlex) flexTotal += flex;
  for (int c = 0; c < kColumnCount; ++c) {
    // The weights add up to 40, so with 1000 pixels available the first column gets 1000 x 8 / 40
    // = 200 before its padding and bar are added. Fractions are cut off, so the columns can come
    // out slightly narrower in total than the table width.
    int width = int(available * kFlex[c] / flexTotal);
    if (c == 0) width += kLeftPadding + int(JobSiteTasksController::sidebarWidth);
    setColumnWidth(c, width);
  }
  refreshSticky();
}

// Sizes the header lines among the rows from `first` to `last`, both included. The search relies
// on firstLine rising from group to group, as layoutTasks sets it.
void TaskTable::sizeHeaderRows(int first, int last) {
  const auto& groups = model_.groups();
  // A group whose builder line came before `first` may have its column header line here.
  auto group = std::lower_bound(groups.begin(), groups.end(), first - 1,
                                [](const TaskGroup& g, int line) { return g.firstLine < line; });
  const RowResizeBatch batch{this};
  for (; group != groups.end() && group->firstLine <= last; ++group) {
    const int builder = group->firstLine;
    // If `first` is 7 and a builder line is 6, that line was handled with the rows before, and
    // only its column header at 7 is left to do here.
    if (builder >= first) {
      setRowHeight(builder, kBuilderHeaderHeight);
      setSpan(builder, 0, 1, kColumnCount);
      headerRows_.push_back(builder);
    }
    // The column header may still lie beyond the rows inserted so far; a later step then sizes it.
    if (builder + 1 >= first && builder + 1 <= last) {
      setRowHeight(builder + 1, kColumnHeaderHeight);
      headerRows_.push_back(builder + 1);
    }
  }
}

// Scrolling is per pixel, so the bar's value can be compared directly with the group offsets.
double TaskTable::scrollOffset() const { return verticalScrollBar()->value(); }

void TaskTable::scrollToOffset(double offset) {
  verticalScrollBar()->setValue(int(std::clamp(offset, 0.0, double(verticalScrollBar()->maximum()))));
}

// Gives the group at the top of the view and how far its held headers are shifted, 0 or negative.
// For a group of 3 rows at offset 0, which ends at 232, a scroll position of 100 gives 0, and 150
// gives 232 - 150 - 112 = -30. A group that starts exactly at the scroll position already counts
// as the current one.
std::pair<int, double> TaskTable::stickyGroup() const {
  const auto& groups = model_.groups();
  if (groups.empty()) return {-1, 0};
  const double y = scrollOffset();
  auto after = std::upper_bound(groups.begin(), groups.end(), y,
                                [](double offset, const TaskGroup& group) { return offset < group.offset; });
  if (after == groups.begin()) return {-1, 0};
  const int group = int(after - groups.begin()) - 1;
  const TaskGroup& current = groups[std::size_t(group)];
  // The next group's header pushes this one out.
  const double end = current.offset + current.height();
  const double top = std::min(0.0, end - y - kGroupHeaderHeight);
  return {group, top};
}

void TaskTable::scrollTo(const QModelIndex& index, ScrollHint hint) {
  QTableView::scrollTo(index, hint);
  // A row that ends up under the held headers of its group is moved out from under them.
  if (!index.isValid() || !model_.taskAt(index.row())) return;
  const auto [group, top] = stickyGroup();
  if (group < 0) return;
  // Only the part of the held headers still visible covers rows. A row at 40 under the full 112 is
  // brought down by scrolling back 72.
  const int covered = int(kGroupHeaderHeight + top);
  const int rowTop = visualRect(index).top();
  if (rowTop < covered) verticalScrollBar()->setValue(verticalScrollBar()->value() - (covered - rowTop));
}

void TaskTable::refreshSticky() {
  // Does nothing while sticky_ is null; the constructor sets it only after the model and the
  // scroll bars are set up.
  if (sticky_) sticky_->refresh();
}

void TaskTable::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  // Needed for sideways scrolling too, because the held header draws its columns at the table's
  // positions.
  refreshSticky();
}

void TaskTable::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  refreshSticky();
}

void TaskTable::activate(const QModelIndex& index) { activateAt(index, std::nullopt); }

// Without a position, as from the keyboard, the whole cell acts. With one, the point must lie on
// the market chip or on the control of the completed cell; in the identifier cell any point will
// do.
void TaskTable::activateAt(const QModelIndex& index, std::optional<QPoint> viewportPos) {
  if (!index.isValid()) return;
  const TaskLine& line = model_.lines()[std::size_t(index.row())];
  const QRect cell = visualRect(index);
  if (line.kind == Kind::builderHeader) {
    const TaskGroup& group = model_.groups()[std::size_t(line.group)];
    const QRect header(columnViewportPosition(0), cell.top(), int(JobSiteTasksController::tableWidth), cell.height());
    if (viewportPos && !TaskTableDelegate::marketChipRect(header, group, font()).contains(*viewportPos)) return;
    if (actions_.selectMarket) actions_.selectMarket(group.marketId);
    return;
  }
  const db::JobSiteTaskExpanded* task = model_.taskAt(index.row());
  // Column header lines and the closing space end here.
  if (!task) return;
  if (index.column() == identifier) {
    if (actions_.openLot) actions_.openLot(task->jobSiteIdExternal);
    return;
  }
  if (index.column() != completed) return;
  bool checked = false;
  const auto kind = model_.completedCell(*task, &checked);
  if (viewportPos &&
      !TaskTableDelegate::completedControlRect(cell, kind).adjusted(-4, -4, 4, 4).contains(*viewportPos)) {
    return;
  }
  // A copy, because `task` points into the model's rows and a callback that replaces them could
  // leave it dangling.
  const db::JobSiteTaskExpanded row = *task;
  switch (kind) {
    case TaskListModel::CompletedCell::checkbox:
      // Passes the state wanted, which is the opposite of the one shown.
      if (actions_.toggle) actions_.toggle(row, !checked);
      break;
    case TaskListModel::CompletedCell::date:
      if (actions_.clearComplete) actions_.clearComplete(row);
      break;
    case TaskListModel::CompletedCell::saving:
      break;
  }
}

void TaskTable::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    // With no current cell the index is invalid and activateAt returns at once; the key still
    // counts as handled.
    activate(currentIndex());
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void TaskTable::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // The held header draws the ring for the lines it covers, so it has to be repainted when the
  // current cell moves, and likewise when focus comes or goes.
  if (sticky_) sticky_->update();
}

void TaskTable::focusInEvent(QFocusEvent* event) {
  QTableView::focusInEvent(event);
  if (sticky_) sticky_->update();
}

void TaskTable::focusOutEvent(QFocusEvent* event) {
  QTableView::focusOutEvent(event);
  if (sticky_) sticky_->update();
}

void TaskTable::mouseReleaseEvent(QMouseEvent* event) {
  QTableView::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QPoint pos = event->position().toPoint();
  // Below the last row indexAt gives an invalid index, which activateAt ignores.
  activateAt(indexAt(pos), pos);
}

}  // namespace veltrix
