/*
 * Builds the card of a lot's stages from the column configuration and sends the edits made in its
 * cells to the controller. A changed lot rebuilds the rows from the configuration already read,
 * while a flip of statusRefresh reads the configuration again and then rebuilds. An edited cell is
 * therefore replaced by a new one rather than updated, and showRows carries the focus across.
 * Cells hold the controller weakly and do nothing once it is gone, while the section shares its
 * ownership. A generation number and a liveness flag decide whether a finished read may still
 * touch the section.
 */
#include "modules/lot_detail/status_section.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/async.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "helpers/helpers.h"
#include "modules/common/column_provider.h"
#include "modules/lot_detail/lot_detail_controller.h"
#include "modules/lotgrid/cell_painter.h"
#include "modules/lotgrid/status_editor.h"
#include "widgets/card_section.h"
#include "widgets/colors.h"
#include "widgets/detail_row.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/popover.h"
#include "widgets/screen.h"
#include "widgets/style_sheet.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

constexpr int kCellHeight = 40;
constexpr int kCellRadius = 4;
// The status editor is this much wider than the column's cell: a cell width of 120 would give a
// popover of 150.
constexpr int kPopoverExtraWidth = 30;
constexpr int kLabelMinWidth = 100;
// The comparison is strict, so a window exactly 600 wide still counts as narrow and gets the
// smaller gaps.
constexpr int kWideWindow = 600;
constexpr int kDateSize = 13;
const QString kLotCompleteKey = QStringLiteral("lot_complete");

bool wideWindow() { return Screen::windowSize().width() > kWideWindow; }

// The stages card and the Lot Complete card: the card colour lightened by 5 %.
QWidget* innerCard(QWidget* parent, const QString& name) {
  // WA_StyledBackground has the background drawn through the style, so a style sheet rule can
  // colour the card by its object name. Callers add their rows to the column layout made here.
  auto* card = new QWidget(parent);
  card->setObjectName(name);
  card->setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(24, 16, 24, 16);
  return card;
}

// The result may be null, and buildRows tests for it: a configured key without a definition simply
// gets no row.
const ColumnDefinition* definitionOf(const QString& key) { return columnDefinition(key); }

}  // namespace

// --- status cells

StatusCell::StatusCell(const ColumnDefinition& column, std::shared_ptr<LotDetailController> controller, QWidget* parent)
    : QAbstractButton(parent), column_(column), controller_(controller) {
  // The name is built from the column key alone, so the cell that replaces this one after a
  // rebuild has the same name. showRows relies on that to give the focus back.
  setObjectName(QStringLiteral("statusCell_") + column.key);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  connect(this, &QAbstractButton::clicked, this, [this] { openEditor(); });
  setMinimumHeight(kCellHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The controller passed in is used without a test and must not be null here; only the later
  // methods allow for its having gone. The name and tool tip are set once, and a changed lot
  // reaches them through the rebuild of the rows.
  const auto& row = controller->jobSite.get();
  setAccessibleName(column.title + QStringLiteral(": ") + (row ? column.cellText(db::toLotGridRow(*row)) : QString()));
  // A refused value says why, for the pointer as for a screen reader.
  if (const auto reason = row ? column.notSentReason(db::toLotGridRow(*row)) : std::nullopt)
    setToolTip(notSentText(*reason));
}

// The hint is 48 high because paintEvent leaves 4 free above and below, which gives a painted cell
// of 40.
QSize StatusCell::sizeHint() const { return {int(column_.cellWidth), kCellHeight + 8}; }

// The lot is read afresh at each paint, so nothing shown is stored in the cell. Without a
// controller or a lot the cell stays unpainted.
void StatusCell::paintEvent(QPaintEvent*) {
  const auto c = controller_.lock();
  if (!c || !c->jobSite.get()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRect cell = rect().adjusted(0, 4, 0, -4);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(cell), kCellRadius, kCellRadius);
  // The clip rounds the corners of everything painted next, the edit mark in the corner included.
  p.setClipPath(clip);
  p.fillRect(cell, GlobalTheme::theme().hoverColor);
  const db::LotGridRow row = db::toLotGridRow(*c->jobSite.get());
  paintColumnCell(p, cell.adjusted(8, 0, -8, 0), column_, row, wideWindow());
  paintEditMark(p, cell, column_, row);
  if (hasFocus()) {
    // The clip ends first, otherwise it could cut into the antialiased edge of the focus ring.
    p.setClipping(false);
    paintFocusRing(p, QRectF(cell).adjusted(1, 1, -1, -1), kCellRadius);
  }
}

void StatusCell::keyPressEvent(QKeyEvent* event) {
  // Enter opens the editor as Space does, also where the window leaves Enter to the focused control.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
    // click() emits the same signal as a pointer click, so the editor opens by one path. Returning
    // here keeps the key from the base class and from the parents. Repeats of a held key do not
    // get this far, so holding Enter does not click again.
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

// Returns null, with nothing opened, when the controller or the lot is gone or the column has no
// field to edit.
Popover* StatusCell::openEditor() {
  const auto c = controller_.lock();
  if (!c || !c->jobSite.get() || !column_.field) return nullptr;
  QWidget* host = window();
  // The callback has to exist before the popover that it closes, so it shares this holder, which
  // is filled in once the popover is made. The QPointer inside turns null if the popover is
  // deleted first, and the close is then skipped.
  auto holder = std::make_shared<QPointer<Popover>>();
  // A weak pointer, so an open editor does not keep the controller alive.
  std::weak_ptr<LotDetailController> weak = controller_;
  // The address taken through a reference is that of the definition itself, not of a member of
  // this cell. The callback can therefore still use it after the rebuild has deleted the cell.
  const ColumnDefinition* column = &column_;
  // The editor marks the stored status; the choice is compared with the shown one.
  auto* editor = new StatusEditor(column_.styles, column_.field->stored(db::toLotGridRow(*c->jobSite.get())),
                                  [weak, column, holder](int code) {
                                    const auto locked = weak.lock();
                                    // A lot that vanished meanwhile: nothing happens, the editor stays.
                                    if (!locked || !locked->jobSite.get()) return;
                                    // Closed first, so the focus is back on the cell the edit rebuilds.
                                    if (*holder) (*holder)->close();
                                    locked->submitStatusEdit(*column, ColumnValue(code));
                                    // Only the change of the flag matters, not whether it is true
                                    // or false: the section watches it and reads its columns
                                    // again.
                                    locked->statusRefresh.set(!locked->statusRefresh.get());
                                  });
  // The popover is a child of the window, so the cell's place is given in the window's
  // coordinates.
  const QRect anchor(mapTo(host, QPoint(0, 0)), size());
  auto* popover =
      new Popover(host, editor, anchor, QSize(int(column_.cellWidth) + kPopoverExtraWidth, int(column_.popoverHeight)));
  *holder = popover;
  return popover;
}

// --- check-box cells

ToggleCell::ToggleCell(const ColumnDefinition& column, std::shared_ptr<LotDetailController> controller,
                       bool alwaysEnabled, QWidget* parent)
    : QWidget(parent), column_(column), controller_(controller) {
  // All that the cell shows is worked out once, here, from the lot at this moment. Later changes
  // appear because the section builds a new cell.
  setObjectName(QStringLiteral("toggleCell_") + column.key);
  setFixedHeight(kCellHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(wideWindow() ? 8 : 6);
  box_ = new QCheckBox(this);
  box_->setObjectName(QStringLiteral("toggleBox"));
  box_->setAccessibleName(column.title);
  date_ = new QLabel(this);
  date_->setObjectName(QStringLiteral("toggleDate"));
  row->addWidget(box_);
  row->addWidget(date_);
  row->addStretch(1);
  const auto& lot = controller->jobSite.get();
  // Without a lot the box stays unticked and its click is not connected, so no edit can be
  // submitted.
  if (!lot) return;
  const db::LotGridRow shown = db::toLotGridRow(*lot);
  bool ticked = false;
  std::optional<Timestamp> date;
  // HVAC keeps a flag and the time of its update separately. For the other kinds the date is the
  // state, and the box is ticked exactly when there is one.
  if (column.kind == ColumnKind::hvac) {
    ticked = column.shownFlag(shown);
    date = lot->hvacUpdatedAt;
  } else {
    date = column.shownDate(shown);
    ticked = date.has_value();
  }
  pending_ = column.isPending(shown);
  notSent_ = column.isNotSent(shown);
  if (const auto reason = column.notSentReason(shown)) {
    box_->setAccessibleName(column.title + notSentSuffix(*reason));
    box_->setToolTip(notSentText(*reason));
  }
  box_->setChecked(ticked);
  // Only a ticked HVAC box can lack a date here, and it then shows today's.
  if (ticked) date_->setText(getLocalDateString(date ? *date : utcNow()));
  date_->setVisible(ticked);
  QFont font = date_->font();
  font.setPixelSize(kDateSize);
  // A completed lot's dates are grey and italic.
  font.setItalic(lot->jobSiteCompletedAt.has_value());
  date_->setFont(font);
  // A completed lot's box is drawn in the disabled colour, but it still takes clicks.
  setStyleState(box_, "completedLot", lot->jobSiteCompletedAt.has_value() && !alwaysEnabled);
  // Unlike QCheckBox's own toggled signal, clicked is not emitted by setChecked, so showing a
  // value never submits an edit.
  connect(box_, &QCheckBox::clicked, this, &ToggleCell::toggled);
}

// isVisible is also false while a parent is hidden, so a ticked cell on a page that is not shown
// gives an empty text.
QString ToggleCell::dateText() const { return date_->isVisible() ? date_->text() : QString(); }

// Turns a click into an edit of the column's kind. The box has already flipped by now, so for HVAC
// its state is the new value, while the date kinds submit a time or an empty value.
void ToggleCell::toggled() {
  const auto c = controller_.lock();
  if (!c) return;
  const auto& lot = c->jobSite.get();
  if (!lot) return;
  switch (column_.kind) {
    case ColumnKind::hvac:
      c->submitStatusEdit(column_, ColumnValue(box_->isChecked()));
      break;
    case ColumnKind::orderEntry:
      // The definition clears a shown date, else sets this one.
      c->submitStatusEdit(column_, ColumnValue(std::optional<Timestamp>(utcNow())));
      break;
    case ColumnKind::lotComplete:
      // The lot decides here, not the box: a shown date is cleared by submitting an empty value,
      // and a missing one is set to the present time.
      c->submitStatusEdit(column_,
                          ColumnValue(column_.shownDate(db::toLotGridRow(*lot)) ? std::optional<Timestamp>()
                                                                                : std::optional<Timestamp>(utcNow())));
      break;
    default:
      break;
  }
  // The reload replaces this cell, so the new box shows what the lot then holds, whatever this one
  // was flipped to.
  c->statusRefresh.set(!c->statusRefresh.get());
}

void ToggleCell::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (!pending_ && !notSent_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // One mark at most is drawn, and a refused edit takes precedence over a waiting one.
  if (notSent_) paintNotSentMark(p, rect());
  else paintPendingMark(p, rect());
}

// --- the card

StatusSection::StatusSection(std::shared_ptr<LotDetailController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("stageTrackingSection"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  warning_ = new QWidget;
  auto* warningRow = new QHBoxLayout(warning_);
  warningRow->setContentsMargins(0, 0, 0, 0);
  warningRow->setSpacing(8);
  auto* text = new QLabel(QStringLiteral("Status overdue"), warning_);
  text->setObjectName(QStringLiteral("overdueText"));
  warningRow->addWidget(text);
  warningRow->addWidget(glyphLabel(glyphs::warning, GlobalTheme::criticalColor, 18, 0, warning_));
  warning_->setAccessibleName(QStringLiteral("Status overdue"));
  body_ = new QWidget;
  auto* bodyColumn = new QVBoxLayout(body_);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  bodyColumn->setSpacing(8);
  // The inner cards keep their contents' height; what room is left stays under them.
  bodyColumn->addStretch(1);
  card_ = new CardSection(body_, QStringLiteral("Stage Tracking"), warning_, nullptr, this);
  card_->setObjectName(QStringLiteral("stageTrackingCard"));
  column->addWidget(card_);

  // Captured by value in the watch below, because this local ends with the constructor while the
  // watch goes on.
  const auto refreshWarning = [this](const std::optional<db::JobSiteGridData>& lot) {
    warning_->setVisible(lot && lot->isOverdue);
  };
  refreshWarning(controller_->jobSite.get());
  // A new lot is shown with the configuration at hand. Until the first read has come back there is
  // none, and buildRows makes no cards.
  controller_->jobSite.watch(this, [this, refreshWarning](const std::optional<db::JobSiteGridData>& lot) {
    refreshWarning(lot);
    showRows();
  });
  controller_->statusRefresh.watch(this, [this](const bool&) { reloadColumns(); });
  reloadColumns();
}

// isHidden asks only about the warning's own state, so the answer holds even while the page is not
// on screen.
bool StatusSection::isOverdueShown() const { return !warning_->isHidden(); }

void StatusSection::reloadColumns() {
  // Reads can overlap, and only the latest may be shown. If read 1 returns after read 2 was
  // started, generation_ is already 2 and the result of read 1 is dropped.
  const std::uint64_t generation = ++generation_;
  // The lambda captures nothing and gets all it needs as parameters. A coroutine keeps copies of
  // its parameters, but captures would live in the lambda object, which is gone once reloadColumns
  // returns.
  auto load = [](StatusSection* self, std::shared_ptr<bool> alive, std::uint64_t generation,
                 std::shared_ptr<const LotDetailController> controller) -> QCoro::Task<> {
    std::optional<LotGridConfig> config;
    try {
      auto reading = controller->readColumnConfig();
      config = co_await std::move(reading);
    } catch (...) {
      logFailure(logPages, "Lot-grid columns could not be read", std::current_exception());
    }
    // The order of the tests matters: after the section's destruction self dangles, and only the
    // shared flag, which the destructor sets to false, may still be read.
    if (!*alive || generation != self->generation_) co_return;
    // A failed read leaves the rows empty until a later read succeeds.
    self->config_ = config;
    self->showRows();
  };
  spawn(load(this, alive_, generation, controller_));
}

namespace {

// The object name of the stage cell that holds the focus inside `rows`, or nothing.
QString focusedCellName(const QWidget* rows) {
  // The focus of a toggle cell lies on the check box inside it, so the search climbs from the
  // focused widget to the cell around it.
  QWidget* focus = QApplication::focusWidget();
  if (!rows || !focus || !rows->isAncestorOf(focus)) return {};
  for (QWidget* w = focus; w && w != rows; w = w->parentWidget()) {
    if (qobject_cast<StatusCell*>(w) || qobject_cast<ToggleCell*>(w)) return w->objectName();
  }
  return {};
}

}  // namespace

// The order of steps keeps the focus: note the focused cell, build the new cards, move the focus
// over, and only then hide the old cards. Hiding them first would make Qt pass the focus to some
// other control.
void StatusSection::showRows() {
  // A choice or a tick rebuilds the rows; the row worked on keeps the focus.
  QString focused = focusedCellName(rows_);
  if (focused.isEmpty()) focused = focusedCellName(lotComplete_);
  // buildRows clears both members, so the old cards are remembered here to be removed afterwards.
  const QPointer<QWidget> oldRows = rows_;
  const QPointer<QWidget> oldComplete = lotComplete_;
  buildRows();
  if (!focused.isEmpty()) {
    for (QWidget* card : {rows_.data(), lotComplete_.data()}) {
      // A column that the new configuration no longer shows has no cell here, and the focus is
      // then not set by this loop.
      QWidget* cell = card ? card->findChild<QWidget*>(focused) : nullptr;
      if (QWidget* target = cell ? firstFocusable(cell) : nullptr) target->setFocus(kProgramFocusReason);
    }
  }
  for (QWidget* old : {oldRows.data(), oldComplete.data()}) {
    if (!old) continue;
    old->hide();
    // The old cards exist until the event loop deletes them. Without a name they cannot be found
    // in place of the new cards, which use the same names. Deleting them later also matters
    // because a cell's own click can start the rebuild.
    old->setObjectName(QString());
    old->deleteLater();
  }
  Q_EMIT controlsRebuilt();
}

void StatusSection::buildRows() {
  // Cleared before the early return, so hasRows is false when there is no configuration or lot,
  // while showRows still removes the old cards.
  rows_ = nullptr;
  lotComplete_ = nullptr;
  if (!config_ || !controller_->jobSite.get()) return;
  auto* column = static_cast<QVBoxLayout*>(body_->layout());
  auto* rows = innerCard(body_, QStringLiteral("stagesCard"));
  for (const auto& entry : config_->columns()) {
    // A column whose visibility is not set counts as visible. Lot Complete is skipped whatever its
    // setting, since it has a card of its own below.
    if (!entry.isVisible().value_or(true) || entry.key() == kLotCompleteKey) continue;
    const ColumnDefinition* definition = definitionOf(entry.key());
    if (!definition || definition->kind == ColumnKind::identifier) continue;
    QWidget* value = definition->isStatus()
                         ? static_cast<QWidget*>(new StatusCell(*definition, controller_, rows))
                         : static_cast<QWidget*>(new ToggleCell(*definition, controller_, false, rows));
    auto* item = new DetailItem(definition->title, value, false, kLabelMinWidth, rows);
    // rowValue finds a row by this name, so two columns with the same title would both lead to the
    // first one.
    item->setObjectName(definition->title);
    rows->layout()->addWidget(item);
  }
  auto* complete = innerCard(body_, QStringLiteral("lotCompleteCard"));
  if (const ColumnDefinition* definition = definitionOf(kLotCompleteKey)) {
    auto* item =
        new DetailItem(QStringLiteral("Lot Complete"), new ToggleCell(*definition, controller_, true, complete), false,
                       kLabelMinWidth, complete);
    item->setObjectName(QStringLiteral("Lot Complete"));
    complete->layout()->addWidget(item);
  }
  // The last layout item is the stretch, and the cards go in before it. With only the stretch
  // present the count is 1, so the stages card goes to 0 and the Lot Complete card to 1. Old cards
  // awaiting removal merely shift these places.
  column->insertWidget(column->count() - 1, rows);
  column->insertWidget(column->count() - 1, complete);
  // Shown now, so the focus can go to them before the old rows go.
  rows->show();
  complete->show();
  rows_ = rows;
  lotComplete_ = complete;
}

QStringList StatusSection::rowLabels() const {
  QStringList labels;
  if (!rows_) return labels;
  // Children are found in the order they were made, which is the order of the configured columns.
  for (auto* item : rows_->findChildren<DetailItem*>(QString(), Qt::FindDirectChildrenOnly)) {
    labels << item->labelText();
  }
  return labels;
}

// Returns null while no rows are built or when no row has that label. The result is either a
// StatusCell or a ToggleCell, so callers have to cast.
QWidget* StatusSection::rowValue(const QString& label) const {
  QWidget* scope = label == QStringLiteral("Lot Complete") ? lotComplete_.data() : rows_.data();
  if (!scope) return nullptr;
  auto* item = scope->findChild<DetailItem*>(label, Qt::FindDirectChildrenOnly);
  if (!item) return nullptr;
  if (auto* cell = item->findChild<StatusCell*>()) return cell;
  return item->findChild<ToggleCell*>();
}

}  // namespace veltrix
