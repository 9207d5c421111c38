#pragma once
// The table in which users order the lot grid's columns and choose which
// are available and visible, over the configuration being edited
// (lot_grid_config_notifier.h), and the settings page of the user's own.

#include <QAbstractTableModel>
#include <QObject>
#include <QWidget>

#include "modules/common/lot_grid_config_notifier.h"

class QLabel;
class QTableView;

namespace veltrix {

// The rows of the table: the column's title, in division mode "Available", and "Visible".
class ColumnConfigModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit ColumnConfigModel(LotGridConfigNotifier& notifier, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

  int visibleColumn() const { return notifier_.isDivisionMode() ? 2 : 1; }
  int availableColumn() const { return notifier_.isDivisionMode() ? 1 : -1; }

 private:
  LotGridConfigNotifier& notifier_;
};

class ColumnConfigurationWidget : public QWidget {
  Q_OBJECT
 public:
  ColumnConfigurationWidget(LotGridConfigNotifier& notifier, QWidget* parent = nullptr);
  QTableView* table() const { return table_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void keepCurrentCell();
  LotGridConfigNotifier& notifier_;
  ColumnConfigModel* model_;
  QTableView* table_;
  QLabel* error_;
};

// The settings page of the user's own columns, over the configuration its
// page's controller made (SettingsController::editUserColumnConfig), which
// it then owns.
class LotGridColumnConfigView : public QWidget {
  Q_OBJECT
 public:
  explicit LotGridColumnConfigView(LotGridConfigNotifier* notifier, QWidget* parent = nullptr);
  LotGridConfigNotifier& notifier() { return *notifier_; }
  ColumnConfigurationWidget* editor() const { return editor_; }

 private:
  LotGridConfigNotifier* notifier_;
  ColumnConfigurationWidget* editor_;
};

}  // namespace veltrix
