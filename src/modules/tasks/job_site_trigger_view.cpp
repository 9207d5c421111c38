/*
 * Shows a division's triggers in a table grouped by task name, with a spinner, an empty or error
 * page and a footer that counts them. Changes of the controller's observables lead to refresh(),
 * which picks the page and refills the model. The model flattens the groups into lines, the
 * delegate paints a cell by the kind of its line, and the table passes keys and clicks to
 * activate(). The dialogs opened from here end in a reload after adding or editing, or in dropping
 * the one row after a deletion.
 */
#include "modules/tasks/job_site_trigger_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

#include "controllers/glyph_codes.h"
#include "core/async.h"
#include "model/product_type.h"
#include "modules/lotgrid/cell_painter.h"
#include "modules/tasks/job_site_trigger_controller.h"
#include "modules/tasks/job_site_trigger_dialogs.h"
#include "modules/tasks/status_elements.h"
#include "widgets/colors.h"
#include "widgets/content_frame.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/section_placeholders.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"

namespace veltrix {
namespace {

// The three heights belong to the three kinds of line; refresh() sets them row by row.
constexpr int kGroupHeaderHeight = 62;
constexpr int kColumnHeaderHeight = 50;
constexpr int kRowHeight = 46;
constexpr int kButtonColumn = 40;
constexpr int kSidebar = 4;
constexpr int kTriggerCellPadding = 16;
constexpr int kPagePadding = 16;
constexpr int kSeparatorGap = 16;
constexpr int kTriggerRowLineAlpha = 100;
const QColor kSkipCross = QColor::fromRgba(0xFFAD4E4E);

using LineKind = TriggerListModel::Line::Kind;

// Used by the model for cell texts and by the delegate for skipped triggers. For a name "Roof" a
// skipped trigger reads "Roof task will not be created"; otherwise the text is the stage's label
// and its status.
QString conditionText(const JobSiteTaskTrigger& t) {
  if (t.shouldSkipTask()) return t.taskName() + QStringLiteral(" task will not be created");
  const StatusElements e = stageStatusElements(t.stageType(), t.stageValue());
  return e.stageLabel + QStringLiteral(" ") + e.valueString();
}

// Takes its content from the model's lines, not from the index's data, except for the column
// titles. It keeps a reference to the model, which must outlive the painting.
class TriggerDelegate : public QStyledItemDelegate {
 public:
  TriggerDelegate(const TriggerListModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QPainter& p = *painter;
    const auto& theme = GlobalTheme::theme();
    // Rows and lines match one to one, as rowCount() returns the number of lines.
    const auto& line = model_.lines()[std::size_t(index.row())];
    QRect rect = option.rect;
    p.save();
    p.setClipRect(rect);
    // refresh() spans this row over all columns, so the rectangle here is the full width. The
    // branch returns early and must restore the painter itself.
    if (line.kind == LineKind::groupHeader) {
      p.fillRect(rect, theme.scaffoldBackgroundColor);
      QFont bold = p.font();
      bold.setBold(true);
      bold.setPixelSize(16);
      p.setFont(bold);
      p.setPen(theme.primaryColor);
      const QRect text = rect.adjusted(0, 0, -kTriggerCellPadding, 0);
      p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                 p.fontMetrics().elidedText(model_.triggerAt(line.trigger).taskName(), Qt::ElideRight, text.width()));
      p.restore();
      return;
    }
    const bool header = line.kind == LineKind::columnHeader;
    p.fillRect(rect, header ? getSearchBackgroundColor() : theme.dialogBackgroundColor);
    // The coloured strip takes the left edge and the rest of the cell moves right by its width: in
    // a cell starting at 0 the strip covers 0 to 3, and the text starts at 4 + 16 = 20.
    if (index.column() == TriggerListModel::target) {
      p.fillRect(QRect(rect.left(), rect.top(), kSidebar, rect.height()), theme.primaryColor);
      rect.setLeft(rect.left() + kSidebar);
    }
    p.setPen(withAlpha(theme.dividerColor, kTriggerRowLineAlpha));
    // The line on top separates trigger rows; the title row has its own background instead.
    if (!header) p.drawLine(rect.topLeft(), rect.topRight());
    if (index.column() == TriggerListModel::edit) p.drawLine(option.rect.topRight(), option.rect.bottomRight());
    const QRect inner = rect.adjusted(kTriggerCellPadding, 0, -kTriggerCellPadding, 0);
    if (header) {
      QFont bold = p.font();
      bold.setBold(true);
      p.setFont(bold);
      p.setPen(theme.bodyTextColor);
      p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
    } else {
      paintTriggerCell(p, rect, inner, index.column(), model_.triggerAt(line.trigger));
    }
    // Uses the whole cell, not the part right of the strip, and stays one pixel inside so that the
    // clip does not cut it. Group headers have returned before this point and get no ring.
    if (option.state & QStyle::State_HasFocus) paintFocusRing(p, QRectF(option.rect).adjusted(1, 1, -1, -1));
    p.restore();
  }

 private:
  // The padded inner rectangle is for text; the button icons and the status elements are placed by
  // the whole one.
  void paintTriggerCell(QPainter& p, const QRect& rect, const QRect& inner, int column,
                        const JobSiteTaskTrigger& t) const {
    const auto& theme = GlobalTheme::theme();
    switch (column) {
      case TriggerListModel::target: {
        QFont big = p.font();
        big.setPixelSize(18);
        p.setFont(big);
        // Runs along the breadcrumb. From 20, a part 100 wide ends at 120, the slash is drawn at
        // 136, and if it is 6 wide the next part starts at 136 + 6 + 16 = 158.
        int x = inner.left();
        const QStringList parts = getBreadcrumbs(model_.divisionName(), t);
        for (int i = 0; i < parts.size(); ++i) {
          if (i > 0) {
            x += kSeparatorGap;
            QFont sep = big;
            sep.setPixelSize(20);
            p.setFont(sep);
            p.setPen(theme.disabledColor);
            p.drawText(QRect(x, inner.top(), inner.right() - x, inner.height()), Qt::AlignVCenter, QStringLiteral("/"));
            x += p.fontMetrics().horizontalAdvance(QStringLiteral("/")) + kSeparatorGap;
            p.setFont(big);
          }
          // Nothing fits any more, so the remaining parts are left out. A part that fits only
          // partly is elided to the width that is left.
          if (x >= inner.right()) break;
          p.setPen(theme.bodyTextColor);
          const QString text = p.fontMetrics().elidedText(parts[i], Qt::ElideRight, inner.right() - x);
          p.drawText(QRect(x, inner.top(), inner.right() - x, inner.height()), Qt::AlignVCenter, text);
          x += p.fontMetrics().horizontalAdvance(text);
        }
        break;
      }
      case TriggerListModel::appliesTo:
        p.setPen(theme.bodyTextColor);
        p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(getProductType(t), Qt::ElideRight, inner.width()));
        break;
      case TriggerListModel::condition: {
        if (t.shouldSkipTask()) {
          // The cross is 14 high, so 7 up from the middle centres it. The text starts at 22, which
          // leaves a gap of 8 after the icon.
          p.drawPixmap(QPoint(inner.left(), inner.center().y() - 7), glyphPixmap(glyphs::close, kSkipCross, 14));
          p.setPen(theme.disabledColor);
          const QRect text = inner.adjusted(22, 0, 0, 0);
          p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     p.fontMetrics().elidedText(conditionText(t), Qt::ElideRight, text.width()));
        } else {
          paintStatusElements(p, rect, stageStatusElements(t.stageType(), t.stageValue()), Qt::black);
        }
        break;
      }
      case TriggerListModel::remove:
      case TriggerListModel::edit: {
        const bool del = column == TriggerListModel::remove;
        const int size = del ? 16 : 20;
        // QRect::center() rounds down, hence the 1 added: in a column 40 wide from 0 the centre is
        // 19, and an icon of 16 starts at 19 - 8 + 1 = 12, with 12 free on both sides.
        p.drawPixmap(QPoint(rect.center().x() - size / 2 + 1, rect.center().y() - size / 2 + 1),
                     glyphPixmap(del ? glyphs::trash : glyphs::edit, GlobalTheme::communityPopoverIconColor, size));
        break;
      }
      default:
        break;
    }
  }

  const TriggerListModel& model_;
};

// Leaves the meaning of a key or click to the view; it just finds the cell and calls activate().
// The view is held by reference and must outlive the table's events.
class TriggerTable : public QTableView {
 public:
  TriggerTable(JobSiteTriggerView& view, QWidget* parent) : QTableView(parent), view_(view) {}

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QTableView::resizeEvent(event);
    // The first three columns share what the two button columns leave: at 1000 wide each gets
    // (1000 - 80) / 3 = 306, and 2 pixels stay free. Below 80 they do not shrink further.
    const int equal = std::max(80, (viewport()->width() - 2 * kButtonColumn) / 3);
    for (int c = 0; c < 3; ++c) setColumnWidth(c, equal);
    setColumnWidth(TriggerListModel::remove, kButtonColumn);
    setColumnWidth(TriggerListModel::edit, kButtonColumn);
  }
  void keyPressEvent(QKeyEvent* event) override {
    // These keys act on the current cell and do not reach the base class; the others, such as the
    // arrows, keep their usual effect.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
      view_.activate(currentIndex());
      return;
    }
    QTableView::keyPressEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The base class finishes its own handling before a dialog is opened. A release outside the
    // rows gives an invalid index, which activate() ignores.
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) view_.activate(indexAt(event->position().toPoint()));
  }

 private:
  JobSiteTriggerView& view_;
};

}  // namespace

// A product name that contains "none" in any case means the trigger is not limited to a product.
// Other names get one capital: "ABC" becomes "Abc".
QString getProductType(const JobSiteTaskTrigger& trigger) {
  const QString name = toString(trigger.productType());
  if (name.contains(QStringLiteral("none"), Qt::CaseInsensitive)) return QStringLiteral("All Products");
  return name.left(1).toUpper() + name.mid(1).toLower();
}

// --- model

TriggerListModel::TriggerListModel(QObject* parent) : QAbstractTableModel(parent) {}

// The lines hold indexes into triggers_, so both must change together, inside the one reset.
// Triggers with the names A, B, A give seven lines: two headers, triggers 0 and 2, then two
// headers and trigger 1.
void TriggerListModel::setTriggers(std::vector<JobSiteTaskTrigger> triggers, QString divisionName) {
  beginResetModel();
  triggers_ = std::move(triggers);
  divisionName_ = std::move(divisionName);
  lines_.clear();
  // Groups by task name, in the order each name first occurs.
  std::vector<std::int64_t> order;
  for (const auto& t : triggers_) {
    if (std::find(order.begin(), order.end(), t.jobSiteTaskNameId()) == order.end())
      order.push_back(t.jobSiteTaskNameId());
  }
  for (std::int64_t nameId : order) {
    bool first = true;
    for (int i = 0; i < int(triggers_.size()); ++i) {
      if (triggers_[std::size_t(i)].jobSiteTaskNameId() != nameId) continue;
      if (first) {
        // The header lines carry the index of the group's first trigger, from which the group's
        // name is read.
        lines_.push_back({LineKind::groupHeader, i});
        lines_.push_back({LineKind::columnHeader, i});
        first = false;
      }
      lines_.push_back({LineKind::trigger, i});
    }
  }
  endResetModel();
}

// The table is flat, so a valid parent has no rows or columns beneath it.
int TriggerListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(lines_.size()); }

int TriggerListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columnCount_; }

// Gives the same texts for display, screen readers and tooltips. The delegate draws most cells
// itself and asks here for the column titles.
QVariant TriggerListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole)) {
    return {};
  }
  const Line& line = lines_[std::size_t(index.row())];
  const JobSiteTaskTrigger& t = triggers_[std::size_t(line.trigger)];
  switch (line.kind) {
    case LineKind::groupHeader:
      // Just the first column has the name, since the row is shown as one spanned cell.
      return index.column() == 0 ? t.taskName() : QString();
    case LineKind::columnHeader: {
      static const QStringList titles{QStringLiteral("Target"), QStringLiteral("Applies To"),
                                      QStringLiteral("Condition")};
      // QStringList::value() gives an empty string past the end, which leaves the button columns
      // without a title.
      return role == Qt::ToolTipRole ? QVariant() : QVariant(titles.value(index.column()));
    }
    case LineKind::trigger:
      break;
  }
  switch (index.column()) {
    case target:
      return getBreadcrumbs(divisionName_, t).join(QStringLiteral(" / "));
    case appliesTo:
      return getProductType(t);
    case condition:
      return conditionText(t);
    case remove:
      // The two button columns are painted as icons, so these words reach the user as tooltips and
      // accessible texts.
      return QStringLiteral("Delete trigger");
    case edit:
      return QStringLiteral("Edit trigger");
    default:
      return {};
  }
}

// Header lines are enabled as well, so the current cell can be on one; activate() does nothing
// there.
Qt::ItemFlags TriggerListModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// --- view

JobSiteTriggerView::JobSiteTriggerView(std::shared_ptr<JobSiteTriggerController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  // The build methods create the widgets that bindController() connects and refresh() fills, so
  // binding must come last.
  setObjectName(QStringLiteral("triggerPage"));
  auto* header = buildFrameHeader();
  auto* body = buildTasksGroup();
  auto* footer = buildFrameFooter();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new ContentFrame(header, footer, {body}, this));
  bindController();
}

QWidget* JobSiteTriggerView::buildFrameHeader() {
  newTrigger_ = new QPushButton(glyphIcon(glyphs::plus, GlobalTheme::theme().colorScheme.onPrimary, 18),
                                QStringLiteral("New Trigger"));
  newTrigger_->setObjectName(QStringLiteral("newTriggerButton"));
  newTrigger_->setAccessibleName(QStringLiteral("New Trigger"));
  return new ContentDetailHeader(glyphIcon(glyphs::tasks, GlobalTheme::theme().iconColor, 24),
                                 QStringLiteral("Lot Stage Triggers"), newTrigger_);
}

// Builds the three pages that refresh() switches between: spinner, empty text and table. They are
// created without a parent; the stack takes ownership when they are added.
QWidget* JobSiteTriggerView::buildTasksGroup() {
  stack_ = new QStackedWidget;
  stack_->setObjectName(QStringLiteral("triggerBody"));
  // The list takes the page's free height, inset from the page's edges.
  stack_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  stack_->setContentsMargins(kPagePadding, 0, kPagePadding, 0);
  loading_ = new QWidget;
  auto* centre = new QVBoxLayout(loading_);
  centre->addWidget(new ProgressSpinner(16, 2, loading_), 0, Qt::AlignCenter);
  emptyHolder_ = new QWidget;
  // The layout installs itself on the holder it is given; refresh() puts the text into it later.
  new QVBoxLayout(emptyHolder_);
  model_ = new TriggerListModel(this);
  table_ = new TriggerTable(*this, nullptr);
  table_->setObjectName(QStringLiteral("triggerTable"));
  table_->setAccessibleName(QStringLiteral("Task triggers"));
  table_->setModel(model_);
  table_->setItemDelegate(new TriggerDelegate(*model_, table_));
  table_->setShowGrid(false);
  setUpKeyboardTable(table_, QAbstractItemView::NoSelection);
  table_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->setFrameShape(QFrame::NoFrame);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->hide();
  table_->verticalHeader()->setMinimumSectionSize(1);
  // Rows cannot be resized by the user, so the heights set in refresh() stay.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(kRowHeight);
  stack_->addWidget(loading_);
  stack_->addWidget(emptyHolder_);
  stack_->addWidget(table_);
  return stack_;
}

QWidget* JobSiteTriggerView::buildFrameFooter() {
  footer_ = new ContentFooter(QString(), nullptr, false);
  return footer_;
}

// The watchers are connected and the present state is shown before onInit() starts the load, so no
// change made by the load is missed.
void JobSiteTriggerView::bindController() {
  connect(newTrigger_, &QPushButton::clicked, this, [this] {
    auto c = controller_;
    // The controller is a parameter, not a capture: parameters are copied into the coroutine's
    // frame, while captures live in the lambda object, which is gone once the click handler
    // returns.
    auto open = [](std::shared_ptr<JobSiteTriggerController> ctl) -> QCoro::Task<> {
      // The dialog needs the division's row; without it there is nothing to add to.
      auto dialog = ctl->triggerDialog(std::nullopt);
      if (!dialog) co_return;
      auto showing = openTriggerDialog(std::move(dialog));
      co_await std::move(showing);
      // Runs after the dialog closes, whether or not something was saved, since the dialog does
      // not report it.
      spawn(ctl->buildTriggerList());
    };
    spawn(open(c));
  });
  controller_->division.watch(this, [this](const auto&) { refresh(); });
  controller_->triggers.watch(this, [this](const auto&) { refresh(); });
  controller_->loading.watch(this, [this](bool) { refresh(); });
  controller_->loadFailed.watch(this, [this](bool) { refresh(); });
  refresh();
  controller_->onInit();
}

// Brings the whole page in line with the controller. The footer and the button are set before the
// early returns, so they are updated on every page; loading goes before the empty page, and that
// before the table.
void JobSiteTriggerView::refresh() {
  const QString name = controller_->divisionName();
  const auto& triggers = controller_->triggers.get();
  footer_->setStatus(triggers.empty() ? QStringLiteral("No related triggers for ") + name
                                      : QStringLiteral("%1 related triggers for %2").arg(triggers.size()).arg(name));
  // A new trigger needs the division's row, so the button stays off until it is there.
  newTrigger_->setEnabled(controller_->division.get().has_value());
  if (controller_->loading.get()) {
    stack_->setCurrentWidget(loading_);
    return;
  }
  if (triggers.empty()) {
    // Made anew each time, because the text depends on the division's name and on whether the load
    // failed.
    if (empty_) empty_->deleteLater();
    const QString text =
        controller_->loadFailed.get()
            ? QStringLiteral("The triggers could not be loaded. Please try again later.")
            : QStringLiteral("No triggers are currently set up for ") + name + QStringLiteral(". Add one above.");
    empty_ = buildSectionEmpty(this, glyphs::tasks, text);
    // Kept as a property so that emptyText() can return it without searching the widget's
    // children.
    empty_->setProperty("emptyText", text);
    emptyHolder_->layout()->addWidget(empty_);
    stack_->setCurrentWidget(emptyHolder_);
    return;
  }
  // A reload after a dialog keeps the keyboard's place in the table.
  const QModelIndex place = table_->currentIndex();
  model_->setTriggers(triggers, name);
  if (place.isValid()) {
    // The model's reset clears the current cell, so its place was read before. The row is limited
    // to the new length: from row 9 in a list that now has 7 lines it goes to row 6.
    table_->setCurrentIndex(model_->index(std::min(place.row(), model_->rowCount() - 1), place.column()));
  }
  const auto& lines = model_->lines();
  // Spans belong to row numbers, so those of the earlier lines must go before the new group
  // headers get theirs.
  table_->clearSpans();
  for (int row = 0; row < int(lines.size()); ++row) {
    if (lines[std::size_t(row)].kind == LineKind::groupHeader) {
      table_->setRowHeight(row, kGroupHeaderHeight);
      table_->setSpan(row, 0, 1, TriggerListModel::columnCount_);
    } else if (lines[std::size_t(row)].kind == LineKind::columnHeader) {
      table_->setRowHeight(row, kColumnHeaderHeight);
    } else {
      table_->setRowHeight(row, kRowHeight);
    }
  }
  stack_->setCurrentWidget(table_);
}

// The common end of keys and clicks. Only the edit and delete cells of a trigger line act;
// headers, other columns and invalid indexes are ignored.
void JobSiteTriggerView::activate(const QModelIndex& index) {
  if (!index.isValid()) return;
  const auto& line = model_->lines()[std::size_t(index.row())];
  if (line.kind != LineKind::trigger) return;
  // A copy, since a refresh can replace the model's triggers while the dialog is open.
  const JobSiteTaskTrigger trigger = model_->triggerAt(line.trigger);
  auto c = controller_;
  if (index.column() == TriggerListModel::edit) {
    auto open = [](std::shared_ptr<JobSiteTriggerController> ctl, JobSiteTaskTrigger t) -> QCoro::Task<> {
      auto dialog = ctl->triggerDialog(t);
      if (!dialog) co_return;
      auto showing = openTriggerDialog(std::move(dialog));
      co_await std::move(showing);
      // The changed values are not stored locally, so they come back through a reload, which may
      // also move the trigger to another group.
      spawn(ctl->buildTriggerList());
    };
    spawn(open(c, trigger));
  } else if (index.column() == TriggerListModel::remove) {
    auto open = [](std::shared_ptr<JobSiteTriggerController> ctl, JobSiteTaskTrigger t) -> QCoro::Task<> {
      auto dialog = ctl->removeTriggerDialog(t);
      if (!dialog) co_return;
      auto showing = openDeleteTriggerDialog(std::move(dialog));
      // The row goes only after the service deleted the trigger; a cancelled or failed removal
      // leaves the list alone.
      if (co_await std::move(showing)) ctl->removeTrigger(t);
    };
    spawn(open(c, trigger));
  }
}

QString JobSiteTriggerView::footerText() const { return footer_->status(); }

bool JobSiteTriggerView::isLoadingShown() const { return stack_->currentWidget() == loading_; }

bool JobSiteTriggerView::isEmptyShown() const { return stack_->currentWidget() == emptyHolder_; }

// The text built last remains readable after the table is shown again, so isEmptyShown() tells
// whether it is on screen.
QString JobSiteTriggerView::emptyText() const { return empty_ ? empty_->property("emptyText").toString() : QString(); }

}  // namespace veltrix
