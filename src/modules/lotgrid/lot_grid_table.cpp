/*
 * Draws the lot grid and turns clicks and keys into calls of the action callbacks. Two views share
 * one model, one delegate and one selection: the scrolling table, and a frozen view laid over its
 * first column that shows the identifiers. Their scroll bars drive each other and row heights are
 * set in both, or the identifiers would slip against their data. An overlay repeats the header of
 * the group being scrolled through, and a grip reports drags of the column edge. Clicks and keys
 * on cells mostly meet in activate(), which edits no lot itself but hands the wish to a callback.
 */
#include "modules/lotgrid/lot_grid_table.h"

#include "core/startup_trace.h"

#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include "modules/lotgrid/cell_painter.h"
#include "widgets/animations.h"
#include "widgets/colors.h"
#include "widgets/common_identifier.h"
#include "widgets/keyboard.h"
#include "widgets/row_resize_batch.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

using Kind = GridLine::Kind;

constexpr int kNotesButtonWidth = 40;
constexpr int kPopoverButtonSize = 30;
constexpr int kStripTextPixels = 16;
constexpr int kIdentifierPixels = 14;
constexpr int kGripWidth = 6;
constexpr int kTextInset = 8;
// Page Up and Page Down scroll the grid by this much, quickly eased; the cell cursor stays.
constexpr int kPageScroll = 500;
constexpr int kKeyScrollMs = 60;

bool isLightLook() { return GlobalTheme::lightSlotsSelected(); }

bool isWideWindow(const QWidget* widget) {
  // The width of the whole window decides, not that of the view; without a widget the wide form is
  // used.
  return !widget || widget->window()->width() > ColumnDefinition::kNarrowWindow;
}

QColor borderColor() { return GlobalTheme::lotGridGlobalBorderSide.color; }

// The ellipsis button at the end of a community's name strip.
QRect popoverButtonRect(const QRect& strip) {
  // Used for drawing the dots and for the click tests of both the frozen view and the overlay, so
  // the button reacts where it is seen.
  return QRect(strip.right() - kPopoverButtonSize - 4, strip.top() + 12 + 2, kPopoverButtonSize, kPopoverButtonSize);
}

QRect notesButtonRect(const QRect& cell) {
  // QRect::right() is the last pixel inside, hence the + 1: in a cell 200 wide from 0 the button
  // covers 160 to 199. Only the right edge sets its place, so painting and click test agree
  // although the painted cell starts after the coloured gap. The last pixel row is left to the
  // border.
  return QRect(cell.right() + 1 - kNotesButtonWidth, cell.top(), kNotesButtonWidth, cell.height() - 1);
}

// Measures with the painter's present font, so the caller sets the font first. Text that is too
// wide ends in an ellipsis.
void paintFadingText(QPainter& p, const QRect& rect, const QString& text) {
  const QFontMetrics metrics(p.font());
  if (metrics.horizontalAdvance(text) <= rect.width()) {
    p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text);
    return;
  }
  p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(text, Qt::ElideRight, rect.width()));
}

// The identifier's font in a weight, derived from the view's font once and
// kept while the view's font stays: every lot of a frame asks for it.
struct IdentifierFont {
  QFont font;
  // Built from the member above, so `font` has to stay declared first.
  QFontMetrics metrics{font};
};

// Remembers fonts for one base font at a time, and another base empties the store. The reference
// is meant for immediate use: a later call may clear the hash or move its entries. The statics
// have no lock, so this belongs to the UI thread.
const IdentifierFont& identifierFont(const QFont& base, int weight) {
  static QFont shownBase;
  static QHash<int, IdentifierFont> fonts;
  if (!(base == shownBase)) {
    shownBase = base;
    fonts.clear();
  }
  auto it = fonts.constFind(weight);
  if (it != fonts.constEnd()) return *it;
  QFont font = base;
  font.setPixelSize(kIdentifierPixels);
  // A weight of 0 or less keeps the weight of the base font.
  if (weight > 0) font.setWeight(QFont::Weight(weight));
  return *fonts.insert(weight, IdentifierFont{font});
}

// Space is given out from the right: the notes button first, then the mark of a failed lot, and
// the identifier gets the rest. The overdue bar and the pending mark are painted last, on top.
void paintIdentifierCell(QPainter& p, const QRect& cell, const db::LotGridRow& row) {
  const ThemeData& theme = GlobalTheme::theme();
  QRect text = cell.adjusted(kTextInset, 0, -kNotesButtonWidth - 4, 0);
  // The identifier gives way to the mark, which must stay whole.
  if (row.syncStatus == SyncStatus::failed) text = paintNotSentChip(p, text);
  const bool pending = columnDefinitions().front().isPending(row);
  const db::ShownLotName name = db::shownLotName(row);
  const IdentifierColors colors = commonIdentifierColors(isLightLook(), !row.jobSiteCompletedAt);
  const IdentifierFont& font = identifierFont(p.font(), colors.weight);
  const QFontMetrics& metrics = font.metrics;
  p.save();
  // The spans are drawn one after another without being shortened, so the clip is what keeps a
  // long name out of the notes button.
  p.setClipRect(text);
  p.setFont(font.font);
  int x = text.left();
  // drawText() at a point takes the baseline. With ascent 12 and descent 4 it lies 4 pixels below
  // the centre, which centres the text vertically.
  const int baseline = text.center().y() + (metrics.ascent() - metrics.descent()) / 2;
  for (const auto& span :
       commonIdentifierSpans(name.identifierMethod, name.identifier, name.jobAddress, name.buyerName)) {
    if (span.role == IdentifierSpan::Role::secondary) x += 16;
    p.setPen(span.role == IdentifierSpan::Role::primary     ? colors.primary
             : span.role == IdentifierSpan::Role::secondary ? colors.secondary
                                                            : colors.zeroPad);
    p.drawText(x, baseline, span.text);
    x += metrics.horizontalAdvance(span.text);
  }
  // Ends the text clip; with it still set, the notes button and the overdue bar would not show.
  p.restore();
  // The notes button: a speech bubble, bright when the lot has notes.
  const QRect button = notesButtonRect(cell);
  p.fillRect(button, GlobalTheme::lotGridCellAltColor);
  p.fillRect(QRect(button.left(), button.top(), 1, button.height()), GlobalTheme::lotGridBorderAltColor);
  paintNotesBubble(p, button, row.noteCount < 1 ? theme.disabledColor : theme.primaryColor);
  if (row.isOverdue) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(GlobalTheme::criticalColor);
    QPainterPath bar;
    // The shape is 9 pixels wide but starts 5 to the left of the cell, and the clip shows only the
    // 4 inside. What remains is a flat left edge with rounded corners on the right.
    bar.addRoundedRect(QRectF(cell.left() - 5, cell.top() + 2, 9, 36), 5, 5);
    p.setClipRect(QRect(cell.left(), cell.top(), 4, cell.height()));
    p.drawPath(bar);
    p.restore();
  }
  if (pending) paintPendingMark(p, cell.adjusted(0, 0, -kNotesButtonWidth, 0));
}

}  // namespace

// --- delegate

LotGridDelegate::LotGridDelegate(const LotGridModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

// Shared with the overlay and the table's paintEvent(), so the sticky header matches the strip it
// stands over. The identifier side keeps 52 pixels (8 + 10 + 30 + 4) free of text for margins and
// the dots; the top 12 pixels are left as a gap.
void LotGridDelegate::paintTitleStrip(QPainter& p, const QRect& rect, const QString& text, bool identifier) {
  const ThemeData& theme = GlobalTheme::theme();
  p.fillRect(rect, theme.scaffoldBackgroundColor);
  p.save();
  QFont font = p.font();
  font.setPixelSize(kStripTextPixels);
  font.setBold(identifier);
  p.setFont(font);
  p.setPen(identifier ? theme.primaryColor : theme.bodyTextColor);
  const QRect textRect = identifier ? QRect(rect.left() + 8, rect.top() + 12,
                                            rect.width() - 8 - 10 - kPopoverButtonSize - 4, rect.height() - 12)
                                    : QRect(rect.left() + 16, rect.top() + 12, rect.width() - 16, rect.height() - 12);
  paintFadingText(p, textRect, text);
  if (identifier) {
    const QRect button = popoverButtonRect(rect);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(GlobalTheme::communityPopoverIconColor);
    // Three dots, 6 pixels apart around the centre of the button.
    for (int i = -1; i <= 1; ++i) p.drawEllipse(QPointF(button.center().x() + i * 6, button.center().y()), 2, 2);
  }
  p.restore();
}

void LotGridDelegate::paintHeaderCell(QPainter& p, const QRect& rect, const ColumnDefinition& column) {
  const ThemeData& theme = GlobalTheme::theme();
  p.fillRect(rect, column.useAltColor ? GlobalTheme::lotGridHeaderAltColor : theme.cardColor);
  // Lines at the top, bottom and right only: the right line of one cell serves as the left line of
  // the next.
  p.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), borderColor());
  p.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), borderColor());
  p.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), borderColor());
  p.save();
  p.setPen(theme.bodyTextColor);
  p.drawText(rect, Qt::AlignCenter, column.title);
  p.restore();
}

// The identifier view never takes the keyboard: the table's cursor on an
// identifier is drawn there, over the cell the table does not draw.
bool LotGridDelegate::hasKeyboardCursor(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (option.state & QStyle::State_HasFocus) return true;
  // The parent is the table, because its constructor creates the delegate that way. The table's
  // own cells were already settled by the focus state above.
  const auto* table = qobject_cast<const QAbstractItemView*>(parent());
  return table && option.widget != table && table->hasFocus() && table->currentIndex() == index;
}

void LotGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The identifier view stands over the scrolling view's first column at every scroll position: the
  // identifiers, the costliest cells, are drawn there alone.
  if (index.column() == 0 && option.widget == parent()) return;
  QPainter& p = *painter;
  const ThemeData& theme = GlobalTheme::theme();
  const QRect r = option.rect;
  const GridLine& line = model_.line(index.row());
  const bool identifier = index.column() == 0;
  // The identifier panel stands on a primary-colour strip 4 pixels wide.
  const QRect cell = identifier ? r.adjusted(LotGridTable::kIdentifierGap, 0, 0, 0) : r;
  // Cases that return are finished or leave the rest to the view; those that break go on to the
  // borders and the cursor below.
  switch (line.kind) {
    case Kind::groupTitle:
      if (identifier) paintTitleStrip(p, r, index.data().toString(), true);
      return;  // The data side's strip is drawn across the panel by the view.
    case Kind::spacer:
      p.fillRect(r, theme.scaffoldBackgroundColor);
      return;
    case Kind::columnHeader:
      if (identifier) {
        p.fillRect(r, theme.scaffoldBackgroundColor);
        p.fillRect(QRect(r.left(), r.top(), LotGridTable::kIdentifierGap + 4, r.height()), theme.primaryColor);
      }
      paintHeaderCell(p, cell, model_.column(index.column()));
      return;
    case Kind::empty:
      if (!identifier) return;  // The message is drawn across the panel by the view.
      p.fillRect(r, theme.primaryColor);
      p.fillRect(cell, GlobalTheme::lotGridCellAltColor);
      p.save();
      p.setPen(theme.hintColor.isValid() ? theme.hintColor : theme.disabledColor);
      p.drawText(cell, Qt::AlignCenter, index.data().toString());
      p.restore();
      break;
    case Kind::lot: {
      const ColumnDefinition& column = model_.column(index.column());
      if (identifier) p.fillRect(r, theme.primaryColor);
      p.fillRect(cell, column.useAltColor ? GlobalTheme::lotGridCellAltColor : theme.cardColor);
      // Null is given only for another kind of line or a row outside the shown ones, and the kind
      // is settled by this case.
      const auto* row = model_.lotAt(index.row());
      if (identifier) paintIdentifierCell(p, cell, *row);
      else paintColumnCell(p, cell.adjusted(0, 0, 0, -1), column, *row, isWideWindow(option.widget));
      break;
    }
  }
  // Borders: right and bottom.
  p.fillRect(QRect(cell.right(), cell.top(), 1, cell.height()), borderColor());
  p.fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), borderColor());
  // The focus ring takes precedence over the selection tint, so a cell never shows both.
  if (hasKeyboardCursor(option, index)) {
    paintFocusRing(p, QRectF(cell.adjusted(1, 1, -2, -2)));
  } else if (option.state & QStyle::State_Selected) {
    p.fillRect(cell.adjusted(0, 0, -1, -1),
               withOpacity(theme.hoverColor.isValid() ? theme.hoverColor : theme.primaryColor, 0.15));
  }
}

// --- sticky group header

class StickyHeaderOverlay : public QWidget {
 public:
  explicit StickyHeaderOverlay(LotGridTable& table) : QWidget(&table), table_(table) {
    setAttribute(Qt::WA_NoSystemBackground);
  }

  // Has to run after anything that changes the scroll position, the identifier width or the
  // viewport, since it works out the group and the widget's size again. The widget shrinks as the
  // header is pushed out: a top of -77 leaves 112 - 77 = 35 pixels.
  void refresh() {
    const auto& grid = table_.model_.groups();
    sticky_ = stickyHeaderAt(grid, table_.scrollOffset());
    const QRect viewport = table_.viewport()->geometry();
    const int height = int(lotgrid::kHeaderHeight + sticky_.top);
    // The groups are replaced before all their lines are in the table, so an empty table hides the
    // header even when a group was found.
    if (sticky_.group < 0 || height <= 0 || table_.model_.rowCount() == 0) {
      hide();
      return;
    }
    setGeometry(viewport.left(), viewport.top(), viewport.width(), height);
    show();
    // Keeps the header above the frozen view and the grip, which cover the same area.
    raise();
    update();
  }

  const StickyHeader& sticky() const { return sticky_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (sticky_.group < 0) return;
    const auto& grid = table_.model_.groups();
    const LotGridGroup& group = grid.groups[std::size_t(sticky_.group)];
    QPainter p(this);
    // From here on coordinates are those of the whole header; the part already pushed out falls
    // above the widget and is cut off.
    p.translate(0, sticky_.top);
    const int title = int(lotgrid::kTitleHeight);
    const int header = int(lotgrid::kColumnHeaderHeight);
    const int identifierWidth = table_.columnWidth(0);
    // The data side first, clipped so that it slides under the identifier side.
    p.save();
    // Given in the shifted coordinates: with a top of -77 the clip begins at 77, which is the
    // upper edge of the widget.
    p.setClipRect(QRect(identifierWidth, -int(sticky_.top), width(), int(lotgrid::kHeaderHeight)));
    LotGridDelegate::paintTitleStrip(p, QRect(identifierWidth, 0, width() - identifierWidth, title), group.accountName,
                                     false);
    p.fillRect(QRect(identifierWidth, title, width() - identifierWidth, header),
               GlobalTheme::theme().scaffoldBackgroundColor);
    for (int c = 1; c < table_.model_.columnCount(); ++c) {
      // Follows the horizontal scroll position, so each title stays over its column and a repaint
      // is enough after scrolling sideways.
      const int x = table_.columnViewportPosition(c);
      LotGridDelegate::paintHeaderCell(p, QRect(x, title, table_.columnWidth(c), header), table_.model_.column(c));
    }
    p.restore();
    LotGridDelegate::paintTitleStrip(p, QRect(0, 0, identifierWidth, title), group.communityName, true);
    p.fillRect(QRect(0, title, identifierWidth, header), GlobalTheme::theme().scaffoldBackgroundColor);
    p.fillRect(QRect(0, title, LotGridTable::kIdentifierGap + 4, header), GlobalTheme::theme().primaryColor);
    LotGridDelegate::paintHeaderCell(
        p, QRect(LotGridTable::kIdentifierGap, title, identifierWidth - LotGridTable::kIdentifierGap, header),
        table_.model_.column(0));
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (sticky_.group < 0 || event->button() != Qt::LeftButton) return;
    // Undoes the shift of the painting: with a top of -77, a click at 10 is at 87 in the header,
    // below the 62-pixel strip, and does nothing.
    const QPoint pos = event->position().toPoint() - QPoint(0, int(sticky_.top));
    const QRect strip(0, 0, table_.columnWidth(0), int(lotgrid::kTitleHeight));
    if (!strip.contains(pos)) return;
    const LotGridGroup& group = table_.model_.groups().groups[std::size_t(sticky_.group)];
    // Tested first, because the button lies inside the strip that opens the community.
    if (popoverButtonRect(strip).contains(pos)) {
      if (table_.actions_.communityMenu)
        table_.actions_.communityMenu(group.communityId, event->globalPosition().toPoint());
    } else if (table_.actions_.showCommunity) {
      table_.actions_.showCommunity(group.communityId, group.communityName);
    }
  }

 private:
  LotGridTable& table_;
  StickyHeader sticky_;
};

// --- the drag handle of the identifier column

class IdentifierGrip : public QWidget {
 public:
  explicit IdentifierGrip(LotGridTable& table) : QWidget(&table), table_(table) {
    setCursor(Qt::SplitHCursor);
    setToolTip(QStringLiteral("Drag to resize the identifier column"));
    setAccessibleName(QStringLiteral("Identifier column width"));
  }

 protected:
  // Uses global positions because the grip moves along with the column it resizes; positions
  // relative to the grip would jump with every step.
  void mousePressEvent(QMouseEvent* event) override { last_ = event->globalPosition().x(); }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const double x = event->globalPosition().x();
    // Passes on just the distance since the last event and sets no width. The new width has to
    // come back through setIdentifierWidth().
    Q_EMIT table_.identifierDragged(x - last_);
    last_ = x;
  }

 private:
  LotGridTable& table_;
  double last_ = 0;
};

// --- the table

LotGridTable::LotGridTable(LotGridModel& model, LotGridActions actions, QWidget* parent)
    : QTableView(parent), model_(model), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("lotGridTable"));
  setAccessibleName(QStringLiteral("Lots"));
  // Hidden before the model comes: a shown header measures every column's title.
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setModel(&model_);
  // One delegate serves both views. Its parent must be this table, because paint() and
  // hasKeyboardCursor() compare against the parent to tell the views apart.
  auto* delegate = new LotGridDelegate(model_, this);
  setItemDelegate(delegate);
  setShowGrid(false);
  setWordWrap(false);
  setUpKeyboardTable(this, SingleSelection);
  setSelectionBehavior(SelectItems);
  // Makes the scroll bar count in pixels, which scrollOffset() and the group offsets compared with
  // it depend on.
  setVerticalScrollMode(ScrollPerPixel);
  setHorizontalScrollMode(ScrollPerPixel);
  setFrameShape(QFrame::NoFrame);
  verticalHeader()->setMinimumSectionSize(1);
  // Lots, empty-community lines and the spacer all have this height, so only name strips and
  // column headers need one of their own.
  verticalHeader()->setDefaultSectionSize(int(lotgrid::kRowHeight));
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

  frozen_ = new QTableView(this);
  frozen_->setObjectName(QStringLiteral("lotGridIdentifiers"));
  frozen_->setAccessibleName(QStringLiteral("Lot identifiers"));
  frozen_->horizontalHeader()->hide();
  frozen_->verticalHeader()->hide();
  frozen_->setModel(&model_);
  // Comes after setModel() on both views, since setting a model gives a view a new selection
  // model. Sharing it makes a click among the identifiers move the table's cursor.
  frozen_->setSelectionModel(selectionModel());
  frozen_->setItemDelegate(delegate);
  frozen_->verticalHeader()->setMinimumSectionSize(1);
  frozen_->verticalHeader()->setDefaultSectionSize(int(lotgrid::kRowHeight));
  frozen_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  frozen_->setShowGrid(false);
  // Keys stay with the table, which also handles them for the identifiers.
  frozen_->setFocusPolicy(Qt::NoFocus);
  frozen_->setSelectionMode(SingleSelection);
  frozen_->setEditTriggers(NoEditTriggers);
  frozen_->setVerticalScrollMode(ScrollPerPixel);
  frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frozen_->setFrameShape(QFrame::NoFrame);
  // Clicks on the identifiers reach this table through eventFilter().
  frozen_->viewport()->installEventFilter(this);
  viewport()->stackUnder(frozen_);

  grip_ = new IdentifierGrip(*this);
  overlay_ = new StickyHeaderOverlay(*this);

  // The link runs both ways so that either view can be scrolled. It does not loop, because setting
  // a value that is already set emits nothing.
  connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
          &QAbstractSlider::setValue);
  connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
          &QAbstractSlider::setValue);
  connect(verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this] { overlay_->refresh(); });
  connect(horizontalScrollBar(), &QAbstractSlider::valueChanged, this, [this] { overlay_->update(); });
  // The new columns would otherwise appear in the frozen view, which shows the identifier alone.
  connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
    for (int c = 1; c < model_.columnCount(); ++c) frozen_->setColumnHidden(c, true);
  });
  // Lines coming in after a reset take their heights as they come.
  connect(&model_, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { sizeRows(first, last); });
}

// To be called when new lines or columns are in place. Rows that had a special height return to
// the default before the present lines are measured, since a former name strip may now be a lot.
// Going through the remembered rows spares touching every row.
void LotGridTable::applyGeometry(double identifierWidth) {
  const int rows = model_.rowCount();
  {
    const RowResizeBatch batch{this, frozen_};
    for (int row : sizedRows_) {
      // The earlier result may have had more rows than there are now.
      if (row >= rows) continue;
      setRowHeight(row, int(lotgrid::kRowHeight));
      frozen_->setRowHeight(row, int(lotgrid::kRowHeight));
    }
    sizedRows_.clear();
  }
  // An empty table gives the range 0 to -1, for which the loop does not run.
  sizeRows(0, rows - 1);
  for (int c = 1; c < model_.columnCount(); ++c) {
    setColumnWidth(c, int(model_.column(c).cellWidth));
    frozen_->setColumnHidden(c, true);
  }
  // Comes last, as it lays out the frozen view and the overlay from column widths that are then
  // final.
  setIdentifierWidth(identifierWidth);
}

// Takes an inclusive range, so it serves rows arriving in steps as well as the whole table. The
// height goes to both views to keep them aligned.
void LotGridTable::sizeRows(int first, int last) {
  const auto& lines = model_.lines();
  const RowResizeBatch batch{this, frozen_};
  for (int row = first; row <= last; ++row) {
    const Kind kind = lines[std::size_t(row)].kind;
    // Right only as long as these three kinds equal the default section size; a kind with another
    // height has to be taken off this test.
    if (kind == Kind::lot || kind == Kind::empty || kind == Kind::spacer) continue;
    const int height = int(lineHeight(kind));
    setRowHeight(row, height);
    frozen_->setRowHeight(row, height);
    // Remembered so that applyGeometry() can set the row back.
    sizedRows_.push_back(row);
  }
}

void LotGridTable::setIdentifierWidth(double width) {
  // Kept without the coloured gap, which is added for the column: a width of 200 makes a column of
  // 204.
  identifierWidth_ = width;
  if (!frozen_) return;
  const int w = int(width) + kIdentifierGap;
  setColumnWidth(0, w);
  frozen_->setColumnWidth(0, w);
  updateFrozenGeometry();
  overlay_->refresh();
}

double LotGridTable::scrollOffset() const { return verticalScrollBar()->value(); }

void LotGridTable::scrollToOffset(double offset) {
  // Callers may aim past either end: Page Up from 200 asks for -300 and stops at 0.
  verticalScrollBar()->setValue(int(std::clamp(offset, 0.0, double(verticalScrollBar()->maximum()))));
}

void LotGridTable::updateFrozenGeometry() {
  if (!frozen_ || !overlay_ || !grip_) return;  // still being built
  const QRect v = viewport()->geometry();
  const int w = columnWidth(0);
  // Covers the table's first column exactly, so that the area the delegate leaves unpainted there
  // does not show.
  frozen_->setGeometry(v.left(), v.top(), w, v.height());
  // The grip straddles the edge: for a column of 204 it covers 201 to 206.
  grip_->setGeometry(v.left() + w - kGripWidth / 2, v.top(), kGripWidth, v.height());
  grip_->raise();
  // Must follow the raising of the grip, so that the sticky header ends up above it.
  overlay_->refresh();
}

void LotGridTable::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  updateFrozenGeometry();
}

// Qt lays out the viewport and scroll bars here, also without a resize, so the frozen view is
// fitted again afterwards.
void LotGridTable::updateGeometries() {
  QTableView::updateGeometries();
  updateFrozenGeometry();
}

void LotGridTable::paintEvent(QPaintEvent* event) {
  // The cells go first: what follows is painted over them, across column borders the delegate
  // could not cross.
  QTableView::paintEvent(event);
  if (startupTraceOn() && model() && model()->rowCount() > 0) markStartup(QStringLiteral("lot rows painted"));
  // Name strips of the builders and the empty-community messages run across the data columns.
  QPainter p(viewport());
  // rowAt() gives -1 where there is no row. At the top that becomes row 0, and below the last line
  // it becomes the last row.
  const int first = std::max(0, rowAt(0));
  int last = rowAt(viewport()->height());
  if (last < 0) last = model_.rowCount() - 1;
  const int left = columnViewportPosition(1) < 0 ? columnWidth(0) : columnViewportPosition(1);
  double dataWidth = 0;
  for (int c = 1; c < model_.columnCount(); ++c) dataWidth += columnWidth(c);
  for (int row = first; row <= last && row < model_.rowCount(); ++row) {
    const GridLine& line = model_.line(row);
    // As wide as the viewport, so a name strip reaches the right edge even when the data columns
    // end before it; the message below stops with the columns.
    const QRect rect(left, rowViewportPosition(row), viewport()->width(), rowHeight(row));
    if (line.kind == Kind::groupTitle) {
      LotGridDelegate::paintTitleStrip(p, rect, model_.groups().groups[line.group].accountName, false);
    } else if (line.kind == Kind::empty) {
      const QRect message(left, rect.top(), int(dataWidth), rect.height());
      p.fillRect(message, GlobalTheme::theme().cardColor);
      // The delegate returns early for these cells, so their bottom border is drawn here.
      p.fillRect(QRect(message.left(), message.bottom(), message.width(), 1), borderColor());
      p.save();
      QFont font = p.font();
      font.setItalic(true);
      p.setFont(font);
      p.setPen(GlobalTheme::noteCategoryLabelColor);
      p.drawText(message.adjusted(32, 0, -32, 0), Qt::AlignVCenter | Qt::AlignLeft,
                 QStringLiteral("This community does not contain any lots."));
      p.restore();
    }
  }
}

// Replaces Qt's version, which knows nothing of the sticky header and the frozen column that cover
// part of the viewport. It scrolls by the least distance that uncovers the cell, whatever the hint
// asks for.
void LotGridTable::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid()) return;
  // Vertically: keep the cell below the sticky header.
  const int top = rowViewportPosition(index.row());
  const int bottom = top + rowHeight(index.row());
  const int headerBottom = int(lotgrid::kHeaderHeight);
  // A cell at 100 lies partly under the 112-pixel header, so the content moves down by 12.
  if (top < headerBottom) {
    verticalScrollBar()->setValue(verticalScrollBar()->value() - (headerBottom - top));
  } else if (bottom > viewport()->height()) {
    verticalScrollBar()->setValue(verticalScrollBar()->value() + bottom - viewport()->height());
  }
  Q_UNUSED(hint);
  // Horizontally: the identifier column is always shown; others clear of it.
  if (index.column() == 0) return;
  const int x = columnViewportPosition(index.column());
  const int w = columnWidth(index.column());
  // The column is partly behind the identifiers: at 150 with an identifier column of 204, it is
  // scrolled back by 54.
  if (x < columnWidth(0)) {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (columnWidth(0) - x));
  } else if (x + w > viewport()->width()) {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + x + w - viewport()->width());
  }
}

// Lets Qt choose the target and corrects it only when that cell does not take the cursor.
QModelIndex LotGridTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  QModelIndex next = QTableView::moveCursor(action, modifiers);
  if (!next.isValid()) return next;
  if (model_.flags(next) & Qt::ItemIsEnabled) return next;
  // Page moves may land on a header line: take the nearest cell that takes the cursor.
  const int step = (action == MovePageUp || action == MoveUp) ? -1 : 1;
  // Searches on in the direction of the move, within the same column, so that moving up does not
  // turn back down at a header.
  for (int row = next.row(); row >= 0 && row < model_.rowCount(); row += step) {
    const QModelIndex candidate = model_.index(row, next.column());
    if (model_.flags(candidate) & Qt::ItemIsEnabled) return candidate;
  }
  // Nothing was left that way, as when a page up lands on the first name strip: the nearest cell
  // in the other direction is taken.
  for (int row = next.row(); row >= 0 && row < model_.rowCount(); row -= step) {
    const QModelIndex candidate = model_.index(row, next.column());
    if (model_.flags(candidate) & Qt::ItemIsEnabled) return candidate;
  }
  // No cell of this column takes the cursor, so it stays where it is.
  return currentIndex();
}

void LotGridTable::keyPressEvent(QKeyEvent* event) {
  const QModelIndex current = currentIndex();
  // Home and End keep to this column where they can.
  const int column = current.isValid() ? current.column() : 0;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Shift+Enter opens the lot's notes, as the notes button of its identifier does.
      if (event->modifiers() & Qt::ShiftModifier) {
        openCurrentNotes();
        event->accept();
        return;
      }
      activateCurrent();
      event->accept();
      return;
    case Qt::Key_F2:
    case Qt::Key_Space:
      activateCurrent();
      event->accept();
      return;
    case Qt::Key_Menu:
    case Qt::Key_F10:
      // The context-menu key (or Shift+F10) opens the current lot's community menu.
      if (event->key() == Qt::Key_F10 && !(event->modifiers() & Qt::ShiftModifier)) break;
      if (current.isValid() && actions_.communityMenu) {
        const LotGridGroup& group = model_.groups().groups[model_.line(current.row()).group];
        actions_.communityMenu(group.communityId, viewport()->mapToGlobal(visualRect(current).bottomLeft()));
      }
      event->accept();
      return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      // The target may lie outside the scroll range; scrollToOffset() clamps each step of the
      // animation.
      const int step = event->key() == Qt::Key_PageDown ? kPageScroll : -kPageScroll;
      animateValue(this, "keyScroll", scrollOffset(), scrollOffset() + step, kKeyScrollMs, curves::easeInOut(),
                   [this](double offset) { scrollToOffset(offset); });
      event->accept();
      return;
    }
    case Qt::Key_Home: {
      const int row = model_.firstLotRow();
      // On the line of an empty community only the identifier cell is enabled, so the cursor goes
      // to column 0 there.
      if (row >= 0)
        setCurrentIndex(model_.index(row, model_.flags(model_.index(row, column)) & Qt::ItemIsEnabled ? column : 0));
      // Comes after the cursor move, which scrolls just far enough to show the cell; this also
      // brings the first group's header into view.
      verticalScrollBar()->setValue(0);
      event->accept();
      return;
    }
    case Qt::Key_End: {
      const int row = model_.lastLotRow();
      if (row >= 0)
        setCurrentIndex(model_.index(row, model_.flags(model_.index(row, column)) & Qt::ItemIsEnabled ? column : 0));
      // Goes past the last lot to show the closing space as well.
      verticalScrollBar()->setValue(verticalScrollBar()->maximum());
      event->accept();
      return;
    }
    default:
      break;
  }
  // Without a cursor there is nothing to move from, so any arrow key puts it on the first line
  // that takes it.
  if (!current.isValid() && model_.firstLotRow() >= 0 &&
      (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up || event->key() == Qt::Key_Right ||
       event->key() == Qt::Key_Left)) {
    setCurrentIndex(model_.index(model_.firstLotRow(), 0));
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void LotGridTable::activateCurrent() {
  const QModelIndex index = currentIndex();
  if (!index.isValid()) return;
  activate(index, visualRect(index).center(), false);
}

void LotGridTable::openCurrentNotes() {
  const QModelIndex index = currentIndex();
  // The cursor can also stand on the line of an empty community, which has no notes.
  if (!index.isValid() || model_.line(index.row()).kind != Kind::lot || !actions_.openNotes) return;
  actions_.openNotes(model_.line(index.row()).lot);
}

// The common end of clicks and keys. Callbacks are optional, so each is tested before its call.
// fromMouse matters where a cell has a smaller target inside it: a click has to hit that target,
// while a key acts on the cell as a whole.
void LotGridTable::activate(const QModelIndex& index, QPoint viewportPos, bool fromMouse) {
  const GridLine& line = model_.line(index.row());
  if (line.kind == Kind::empty) {
    if (index.column() == 0 && actions_.createLot) actions_.createLot(model_.groups().groups[line.group].communityId);
    return;
  }
  if (line.kind != Kind::lot) return;
  if (index.column() == 0) {
    handleIdentifierClick(index, viewportPos - visualRect(index).topLeft(), fromMouse);
    return;
  }
  const ColumnDefinition& column = model_.column(index.column());
  // The kind was checked above, so lotAt() is not null for a shown row.
  const db::LotGridRow& row = *model_.lotAt(index.row());
  switch (column.kind) {
    case ColumnKind::stage:
    case ColumnKind::trade:
      if (column.isEditable && column.isCellValid(row) && actions_.openEditor)
        actions_.openEditor(index, visualRect(index));
      break;
    case ColumnKind::hvac:
      // Submits the opposite of the flag the column shows for this lot, so activating the cell
      // toggles it.
      if (actions_.submit) actions_.submit(index, !column.shownFlag(row));
      break;
    case ColumnKind::orderEntry:
      // Submits the present time without looking at a date already shown.
      if (actions_.submit) actions_.submit(index, std::optional<Timestamp>(utcNow()));
      break;
    case ColumnKind::lotComplete: {
      const bool hasDate = column.shownDate(row).has_value();
      // Once there is a date, a click counts only on the clear mark, so a stray click elsewhere in
      // the cell does not remove it. A key has no position and clears at once.
      if (hasDate && fromMouse && !lotCompleteClearRect(visualRect(index)).contains(viewportPos)) break;
      if (actions_.submit)
        actions_.submit(index, hasDate ? std::optional<Timestamp>() : std::optional<Timestamp>(utcNow()));
      break;
    }
    case ColumnKind::identifier:
      break;
  }
}

void LotGridTable::handleIdentifierClick(const QModelIndex& index, QPoint posInCell, bool fromMouse) {
  const GridLine& line = model_.line(index.row());
  // Moved to the origin, because posInCell is measured from the cell's own corner.
  const QRect cell(QPoint(0, 0), visualRect(index).size());
  // From the keyboard the lot is opened wherever the position falls; its notes have Shift+Enter.
  if (fromMouse && notesButtonRect(cell).contains(posInCell)) {
    if (actions_.openNotes) actions_.openNotes(line.lot);
    return;
  }
  if (actions_.openLot) actions_.openLot((*model_.groups().rows)[line.lot].jobSiteIdExternal);
}

void LotGridTable::mouseReleaseEvent(QMouseEvent* event) {
  QTableView::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid()) activate(index, event->position().toPoint(), true);
}

// Handles left releases on the identifiers, which never reach mouseReleaseEvent() because the
// frozen view covers them. True means the click was used; false lets the frozen view process it as
// usual.
bool LotGridTable::eventFilter(QObject* watched, QEvent* event) {
  if (watched == frozen_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QPoint pos = mouse->position().toPoint();
    const QModelIndex index = frozen_->indexAt(pos);
    if (!index.isValid()) return false;
    const GridLine& line = model_.line(index.row());
    const QRect rect = frozen_->visualRect(index);
    // The frozen view refuses focus, so the table takes it here, and arrow keys work right after a
    // click on an identifier.
    setFocus();
    if (line.kind == Kind::groupTitle) {
      const LotGridGroup& group = model_.groups().groups[line.group];
      // The rectangle comes from the frozen view, the same one its strip was painted in, so the
      // dots are hit where they appear.
      if (popoverButtonRect(rect).contains(pos)) {
        if (actions_.communityMenu) actions_.communityMenu(group.communityId, mouse->globalPosition().toPoint());
      } else if (actions_.showCommunity) {
        actions_.showCommunity(group.communityId, group.communityName);
      }
      return true;
    }
    if (line.kind == Kind::lot) {
      // The cursor moves before the callback runs, so whatever opens finds the clicked lot as the
      // current one.
      setCurrentIndex(index);
      handleIdentifierClick(index, pos - rect.topLeft(), true);
      return true;
    }
    if (line.kind == Kind::empty) {
      setCurrentIndex(index);
      activate(index, pos, true);
      return true;
    }
  }
  return QTableView::eventFilter(watched, event);
}

}  // namespace veltrix
