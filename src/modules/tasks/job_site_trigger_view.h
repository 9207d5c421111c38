#pragma once
// The "Lot Stage Triggers" page of a division: the triggers grouped by task
// name, each row with its target, the products it applies to and its
// condition, and buttons to edit or delete it.

#include <QAbstractTableModel>
#include <QTableView>
#include <QWidget>

#include <memory>
#include <vector>

#include "model/job_site_task_trigger.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace veltrix {

class ContentFooter;
class JobSiteTriggerController;

// "All Products" for none, else the product's name with only its first letter upper-cased.
QString getProductType(const JobSiteTaskTrigger& trigger);

class TriggerListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { target, appliesTo, condition, remove, edit, columnCount_ };
  struct Line {
    enum class Kind { groupHeader, columnHeader, trigger } kind;
    int trigger;  // index of the group's first trigger for headers
  };

  explicit TriggerListModel(QObject* parent = nullptr);
  void setTriggers(std::vector<JobSiteTaskTrigger> triggers, QString divisionName);
  const std::vector<Line>& lines() const { return lines_; }
  const JobSiteTaskTrigger& triggerAt(int index) const { return triggers_[std::size_t(index)]; }
  const QString& divisionName() const { return divisionName_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  std::vector<JobSiteTaskTrigger> triggers_;
  std::vector<Line> lines_;
  QString divisionName_;
};

class JobSiteTriggerView : public QWidget {
  Q_OBJECT
 public:
  explicit JobSiteTriggerView(std::shared_ptr<JobSiteTriggerController> controller, QWidget* parent = nullptr);

  QTableView* table() const { return table_; }
  TriggerListModel* model() const { return model_; }
  QPushButton* newTriggerButton() const { return newTrigger_; }
  QString footerText() const;
  bool isLoadingShown() const;
  bool isEmptyShown() const;
  QString emptyText() const;
  // Acts on a row's button as a click would.
  void activate(const QModelIndex& index);

 private:
  QWidget* buildFrameHeader();
  QWidget* buildTasksGroup();
  QWidget* buildFrameFooter();
  void bindController();
  void refresh();

  std::shared_ptr<JobSiteTriggerController> controller_;
  QPushButton* newTrigger_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QWidget* loading_ = nullptr;
  QWidget* emptyHolder_ = nullptr;
  QWidget* empty_ = nullptr;
  QTableView* table_ = nullptr;
  TriggerListModel* model_ = nullptr;
  ContentFooter* footer_ = nullptr;
};

}  // namespace veltrix
