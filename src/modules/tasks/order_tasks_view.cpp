/*
 * Builds the order-tasks page and keeps it in step with its controller. The header carries the
 * filter chips, and a stacked body shows the loading sign, the empty sign or the table. New task
 * lists from the controller go through showTasks into the model, while changes to the filters
 * rebuild the chips. Since a list can come into the table bit by bit, the wanted scroll offset and
 * cursor wait in pendingOffset_ and pendingCurrent_, and are retried as rows arrive and the scroll
 * range grows.
 */
#include "modules/tasks/order_tasks_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "controllers/glyph_codes.h"
#include "core/async.h"
#include "modules/tasks/filter_chips.h"
#include "modules/tasks/order_tasks_controller.h"
#include "modules/tasks/order_tasks_model.h"
#include "modules/tasks/order_tasks_table.h"
#include "modules/tasks/task_filters_dialog.h"
#include "widgets/content_frame.h"
#include "widgets/deferred_delete.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/loading_more_sign.h"
#include "widgets/section_placeholders.h"
#include "widgets/theme.h"

namespace veltrix {
namespace {

constexpr int kFilterIcon = 18;
constexpr int kFilterChipGap = 8;

}  // namespace

JobSiteTasksView::JobSiteTasksView(std::shared_ptr<JobSiteTasksController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("orderTasksPage"));
  auto* header = jobSiteTasksHeader();
  auto* body = buildJobSiteTasksBody();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new ContentFrame(header, nullptr, {body}, this));
  // Binding comes last because it ends by drawing the chips and the list, which needs chips_,
  // loadingMore_, stack_, model_ and table_ to be set.
  bindController();
}

JobSiteTasksView::~JobSiteTasksView() = default;

QWidget* JobSiteTasksView::jobSiteTasksHeader() {
  chips_ = new QWidget;
  chips_->setObjectName(QStringLiteral("taskFilterChips"));
  auto* row = new QHBoxLayout(chips_);
  row->setAlignment(Qt::AlignVCenter);
  row->setContentsMargins(0, 0, 4, 0);
  row->setSpacing(kFilterChipGap);
  // The chips are rebuilt on every filter change; the sign stays beside them.
  auto* trailing = new QWidget;
  auto* line = new QHBoxLayout(trailing);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(kFilterChipGap);
  loadingMore_ = buildLoadingMoreSign(QStringLiteral("Loading more tasks..."), trailing);
  line->addWidget(loadingMore_);
  line->addWidget(chips_);
  return new ContentDetailHeader(glyphIcon(glyphs::tasks, GlobalTheme::theme().iconColor, 24), QStringLiteral("Tasks"),
                                 trailing);
}

QWidget* JobSiteTasksView::buildJobSiteTasksBody() {
  stack_ = new QStackedWidget;
  stack_->setObjectName(QStringLiteral("orderTasksBody"));
  // The list takes the page's free height.
  stack_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  loading_ = buildSectionLoading();
  empty_ = buildSectionEmpty(this, glyphs::tasks, QStringLiteral("There are no outstanding tasks."));
  model_ = new TaskListModel(*controller_, this);
  // The table's callbacks hold the controller weakly, so they don't keep it alive, and a click
  // that comes after it is gone does nothing.
  std::weak_ptr<JobSiteTasksController> weak = controller_;
  TaskTableActions actions;
  actions.openLot = &JobSiteTasksController::openLot;
  actions.selectMarket = [weak](std::int64_t marketId) {
    if (auto c = weak.lock()) c->selectMarket(marketId);
  };
  actions.toggle = [weak](const db::JobSiteTaskExpanded& task, bool complete) {
    if (auto c = weak.lock()) c->rowController(task)->onOrderingCompleteChanged(complete);
  };
  actions.clearComplete = [weak](const db::JobSiteTaskExpanded& task) {
    // The cross can only take the mark away, so it passes a fixed false, where the check box above
    // passes on its new state.
    if (auto c = weak.lock()) spawn(c->rowController(task)->setComplete(false));
  };
  table_ = new TaskTable(*model_, std::move(actions));
  stack_->addWidget(loading_);
  stack_->addWidget(empty_);
  stack_->addWidget(table_);
  return stack_;
}

// Connects the controller and the table both ways. The two calls at the end draw the values the
// controller already holds, without waiting for a change.
void JobSiteTasksView::bindController() {
  controller_->tasks.watch(this, [this](const TaskRows&) { showTasks(); });
  controller_->filters().saved.watch(this, [this](const TaskFilterPrefs&) { rebuildChips(); });
  controller_->filterMarkets.watch(this, [this](const auto&) { rebuildChips(); });
  controller_->filterBuilders.watch(this, [this](const auto&) { rebuildChips(); });
  connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    // While an offset is waiting, the bar's moves come from a list still being filled. Storing
    // them would overwrite the reader's position with a shorter one.
    if (!pendingOffset_) controller_->setCurrentVerticalOffset(value);
  });
  // The range grows as lines are added and laid out, so each change is a new chance to reach the
  // waiting offset.
  connect(table_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { applyPendingOffset(); });
  controller_->changedRow.watch(this, [this](std::int64_t taskId) { model_->taskChanged(taskId); });
  connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { applyPendingCurrent(); });
  connect(model_, &TaskListModel::becameWhole, this, [this] {
    // With the whole list in, a task still not found is given up. Otherwise the cursor could jump
    // to it in some later list.
    pendingCurrent_.reset();
    showLoadingMore();
  });
  rebuildChips();
  showTasks();
}

// Scrolls to the waiting offset once the table can reach it, and otherwise leaves it waiting. With
// 3000 of content and a viewport of 600, reachable is 2400. An offset of 2600 waits while the
// tasks are incomplete; once they are complete, it needs a bar maximum of only 2400, so a list
// that became shorter can't keep it waiting forever.
void JobSiteTasksView::applyPendingOffset() {
  if (!pendingOffset_) return;
  const double content = taskContentHeight(model_->groups(), model_->taskCount());
  const double reachable = std::max(0.0, content - table_->viewport()->height());
  // The first rows alone may be too short for the offset: it waits for the whole list.
  if (!controller_->tasksComplete() && *pendingOffset_ > reachable) return;
  if (table_->verticalScrollBar()->maximum() < std::min(*pendingOffset_, reachable)) return;  // not laid out yet
  const double offset = *pendingOffset_;
  // Cleared before scrolling, so that the valueChanged handler records positions again and a
  // nested call returns at once.
  pendingOffset_.reset();
  table_->scrollToOffset(offset);
  // Stored here as well, because the bar sends no valueChanged when it already stands at the
  // target. Reading the offset back gives the position really reached.
  controller_->setCurrentVerticalOffset(table_->scrollOffset());
}

void JobSiteTasksView::showLoadingMore() {
  // There are two reasons to show the sign: the controller still lacks tasks, or it has them all
  // and the model hasn't yet put every line in the table. Before the first answer the loading page
  // stands alone.
  loadingMore_->setVisible(controller_->tasks.get() && (!controller_->tasksComplete() || !model_->isWhole()));
}

// Picks the page for the controller's current answer: null rows mean loading, an empty list means
// the empty sign, and anything else fills the table. The first two return before firstList_ is
// cleared, so the first list that has rows still opens at the initial offset.
void JobSiteTasksView::showTasks() {
  const TaskRows& rows = controller_->tasks.get();
  if (!rows) {
    showLoadingMore();
    stack_->setCurrentWidget(loading_);
    return;
  }
  if (rows->empty()) {
    pendingCurrent_.reset();
    model_->setRows(rows);
    showLoadingMore();
    stack_->setCurrentWidget(empty_);
    return;
  }
  // An offset still waiting (the first rows were too short for it) keeps waiting.
  if (!pendingOffset_) {
    // Later lists start from the current offset, so a refresh or a filter change doesn't throw the
    // reader back to the opening position.
    pendingOffset_ = firstList_ ? controller_->initialVerticalOffset() : controller_->currentVerticalOffset();
  }
  firstList_ = false;
  // The cursor's task must be read before setRows replaces the lines. It is kept by task id
  // because its line number may differ in the new list. With no task under the cursor, one still
  // waiting from before is kept.
  const db::JobSiteTaskExpanded* current = model_->taskAt(table_->currentIndex().row());
  if (current) pendingCurrent_ = CurrentCell{current->jobSiteTaskId, table_->currentIndex().column()};
  // The lines down to the bottom of where the list opens go into the table at once.
  const auto& layout = controller_->tasksLayout();
  // For an offset of 1000 and a viewport of 600, these are the lines above 1600. Without a layout
  // the count is 0.
  const int atOnce = layout ? taskLinesAbove(*layout, *pendingOffset_ + table_->viewport()->height()) : 0;
  model_->setRows(rows, layout, atOnce);
  showLoadingMore();
  table_->applyGeometry();
  stack_->setCurrentWidget(table_);
  // The layout is forced now so that the scroll range fits the new rows before the offset is
  // tried. If it is still too short, the rangeChanged handler tries again.
  table_->doItemsLayout();
  applyPendingOffset();
  applyPendingCurrent();
}

void JobSiteTasksView::applyPendingCurrent() {
  if (!pendingCurrent_) return;
  const int line = model_->lineOfTask(pendingCurrent_->taskId);
  if (line < 0) return;  // not in the table yet
  const int column = pendingCurrent_->column;
  pendingCurrent_.reset();
  // The focused task stays focused when a new answer replaces the list, and the list stays where it is.
  const double offset = table_->scrollOffset();
  table_->selectionModel()->setCurrentIndex(model_->index(line, column), QItemSelectionModel::ClearAndSelect);
  // Making a cell current can scroll the view to it, so the offset read beforehand is put back.
  table_->scrollToOffset(offset);
}

bool JobSiteTasksView::isLoadingShown() const { return stack_->currentWidget() == loading_; }

bool JobSiteTasksView::isEmptyShown() const { return stack_->currentWidget() == empty_; }

// Replaces the whole chip row from the saved filters. A chip's own callback can lead here through
// the watched filters, so the old chips are cleared with clearLayoutLater. The focus is noted
// before they go and given back at the end.
void JobSiteTasksView::rebuildChips() {
  auto* row = chips_->layout();
  const ChipFocus focus = chipFocus(chips_);
  clearLayoutLater(row);
  JobSiteTasksController& c = *controller_;
  const TaskFilterPrefs& prefs = c.filters().saved.get();
  std::weak_ptr<JobSiteTasksController> weak = controller_;
  auto add = [&](QWidget* chip) { row->addWidget(chip); };
  // A saved market filter isn't enough: the chip needs the loaded markets for its name or count.
  // One market shows its name, three show "Markets (3)", and an empty list adds no chip.
  if (!prefs.markets.empty() && c.filterMarkets.get()) {
    const auto& markets = *c.filterMarkets.get();
    if (markets.size() <= 1) {
      for (const auto& market : markets) {
        // The id is copied for the callback, since the market reference lasts only for this loop.
        const std::int64_t id = market.marketId;
        auto* chip = new DeletableChip(market.marketName, [weak, id] {
          if (auto ctl = weak.lock()) spawn(ctl->onMarketDeleted(id));
        });
        chip->setObjectName(QStringLiteral("marketFilterChip"));
        add(chip);
      }
    } else {
      auto* chip = new DeletableChip(QStringLiteral("Markets (%1)").arg(markets.size()), [weak] {
        if (auto ctl = weak.lock()) ctl->onMarketsDeleted();
      });
      chip->setObjectName(QStringLiteral("marketFilterChip"));
      add(chip);
    }
  }
  if (!prefs.builders.empty() && c.filterBuilders.get()) {
    // The number comes from the distinct builder names, not from the size of the saved filter, so
    // the two may differ.
    auto* chip = new DeletableChip(QStringLiteral("Builders (%1)").arg(c.distinctBuilderNames()), [weak] {
      if (auto ctl = weak.lock()) ctl->onBuildersDeleted();
    });
    chip->setObjectName(QStringLiteral("builderFilterChip"));
    add(chip);
  }
  if (!prefs.taskNames.empty()) {
    const QString label = prefs.taskNames.size() == 1 ? *prefs.taskNames.begin()
                                                      : QStringLiteral("Task Names (%1)").arg(prefs.taskNames.size());
    auto* chip = new DeletableChip(label, [weak] {
      if (auto ctl = weak.lock()) ctl->onTaskNamesDeleted();
    });
    chip->setObjectName(QStringLiteral("taskNameFilterChip"));
    add(chip);
  }
  // This chip and the filter button are added on every rebuild, whatever the filters are; the ones
  // above appear only while their filter is set.
  add(choiceChip(QStringLiteral("Hide Completed"), prefs.hideCompleted, [weak](bool hide) {
    if (auto ctl = weak.lock()) ctl->setHideCompleted(hide);
  }));
  auto* filter = new QToolButton;
  filter->setObjectName(QStringLiteral("taskFilterButton"));
  filter->setToolTip(QStringLiteral("Task Filters"));
  filter->setAccessibleName(QStringLiteral("Task Filters"));
  filter->setAutoRaise(true);
  const QColor color =
      prefs.isDefault() ? GlobalTheme::filterDisabledButtonColor : GlobalTheme::filterEnabledButtonColor;
  filter->setIcon(glyphIcon(glyphs::filter, color, kFilterIcon));
  filter->setProperty("iconColor", color);
  connect(filter, &QToolButton::clicked, this, [this] {
    // The reset has to come before the dialog opens on the shared filters.
    controller_->filters().resetEditable();
    spawn(showFilterDialog(controller_->sharedFilters()));
  });
  add(filter);
  // New chips join the end of Tab's chain, after the list drawn below them.
  chainTabStops({chips_, stack_});
  restoreChipFocus(chips_, focus);
}

}  // namespace veltrix
