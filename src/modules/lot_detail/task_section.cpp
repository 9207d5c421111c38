/*
 * Shows a lot's tasks as a read-only table that follows the controller's task query. A stack holds
 * a loading page, the table and a blank page, and the outcome of the query picks among them. Each
 * new list replaces all rows and fixes the table's height to fit them, since its scroll bars are
 * off. The loading page is left at the first list or failure and is not shown again.
 */
#include "modules/lot_detail/task_section.h"

#include <QHeaderView>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "core/async.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "database/query_rows.h"
#include "modules/lot_detail/lot_detail_controller.h"
#include "widgets/colors.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/section_placeholders.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

constexpr int kRowHeight = 40;
constexpr int kIconSize = 16;

}  // namespace

TaskSection::TaskSection(const LotDetailController& controller, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("lotTasks"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget(this);
  loading_ = buildSectionLoading(stack_);
  const ThemeData& theme = GlobalTheme::theme();
  model_ = new QStandardItemModel(0, columnCount, this);
  model_->setHorizontalHeaderLabels(
      {QStringLiteral("Task"), QStringLiteral("Completed"), QStringLiteral("Completed by")});
  table_ = new QTableView(stack_);
  table_->setObjectName(QStringLiteral("lotTaskTable"));
  table_->setAccessibleName(QStringLiteral("Tasks"));
  table_->setModel(model_);
  table_->horizontalHeader()->hide();
  table_->verticalHeader()->hide();
  table_->setShowGrid(false);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The table takes the focus by Tab but not by a click.
  table_->setFocusPolicy(Qt::TabFocus);
  // Tab leaves the list for the page's next control.
  table_->setTabKeyNavigation(false);
  keepItemFocusWithView(table_);
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->verticalHeader()->setDefaultSectionSize(kRowHeight);
  // All three columns stretch, so they share the width equally.
  table_->horizontalHeader()->setSectionResizeMode(nameColumn, QHeaderView::Stretch);
  table_->horizontalHeader()->setSectionResizeMode(completedColumn, QHeaderView::Stretch);
  table_->horizontalHeader()->setSectionResizeMode(byColumn, QHeaderView::Stretch);
  auto* empty = new QWidget(stack_);
  stack_->addWidget(loading_);
  stack_->addWidget(table_);
  stack_->addWidget(empty);
  stack_->setCurrentWidget(loading_);
  column->addWidget(stack_);
  setContentsMargins(0, 16, 0, 16);

  const QIcon pending = glyphIcon(glyphs::clock, theme.primaryColor, kIconSize);
  const QIcon done = glyphIcon(glyphs::check, GlobalTheme::brandColor, kIconSize);
  // The callback outlives the constructor, so it takes the icons by value and does not use the
  // controller reference; the date text comes from a static method of the controller's class.
  subscription_ = controller.getJobSiteTasks().watch(
      [this, pending, done, empty](const std::vector<db::GetJobSiteTasksForJobSiteResult>& tasks) {
        // Removing the rows keeps the columns and the header labels, which clear() would drop as
        // well.
        model_->removeRows(0, model_->rowCount());
        for (const auto& task : tasks) {
          auto* name = new QStandardItem(task.taskName);
          auto* mark = new QStandardItem(LotDetailController::displayTaskCompletedDate(task));
          // The completion time alone decides between the check and the clock.
          mark->setIcon(task.taskCompletedAt ? done : pending);
          if (!task.taskCompletedAt) mark->setForeground(GlobalTheme::theme().primaryColor);
          auto* by = new QStandardItem(task.fullName.value_or(QString()));
          by->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
          model_->appendRow({name, mark, by});
        }
        // With no scroll bars, every row has to fit in the height: three tasks give 3 * 40 + 2 =
        // 122.
        table_->setFixedHeight(kRowHeight * int(tasks.size()) + 2);
        // A lot without tasks shows no box at all.
        stack_->setCurrentWidget(tasks.empty() ? empty : static_cast<QWidget*>(table_));
        // Hiding the whole stack also takes its space out of the layout. A later list with tasks
        // shows it again.
        stack_->setVisible(!tasks.empty());
      },
      [this, empty](std::exception_ptr error) {
        logFailure(logPages, "Lot tasks could not be read", error);
        // A failed read is only logged, and the blank page takes the place of the loading page or
        // of an earlier list.
        stack_->setCurrentWidget(empty);
      });
}

bool TaskSection::isLoading() const { return stack_->currentWidget() == loading_; }
int TaskSection::rowCount() const { return model_->rowCount(); }

// A row out of range gives three empty texts, because an invalid index holds no data.
QStringList TaskSection::rowTexts(int row) const {
  QStringList texts;
  for (int c = 0; c < columnCount; ++c) texts << model_->index(row, c).data().toString();
  return texts;
}

}  // namespace veltrix
