#pragma once
// The column configuration being edited, for the signed-in user (key -1,
// every change stored at once under "lotGridConfig") or for one division
// (the division page stores it), and the table in which users order the
// columns and choose which are available and visible.

#include <QAbstractTableModel>
#include <QObject>
#include <QWidget>

#include <functional>
#include <optional>

#include "modules/lotgrid/column_provider.h"

class QLabel;
class QTableView;

namespace veltrix {

namespace db {
class AppDb;
}
class SettingsStore;

class LotGridConfigNotifier : public QObject {
  Q_OBJECT
 public:
  static constexpr std::int64_t kUserKey = -1;
  // Loads the configuration of `key` at once (asynchronously).
  LotGridConfigNotifier(std::int64_t key, db::AppDb& db, SettingsStore& store, QObject* parent = nullptr);

  bool isUserMode() const { return key_ == kUserKey; }
  bool isDivisionMode() const { return !isUserMode(); }
  bool isLoading() const { return loading_; }
  const std::optional<QString>& error() const { return error_; }
  const std::optional<LotGridConfig>& config() const { return config_; }

  void reorder(int from, int to);
  void setVisible(const QString& key, bool visible);
  void setEnabled(const QString& key, bool enabled);
  void reset();
  void setConfig(const LotGridConfig& config);
  // Called after each change of a division's configuration (the division page marks itself changed).
  std::function<void()> onDivisionChanged;

 Q_SIGNALS:
  void changed();

 private:
  QCoro::Task<> load();
  QCoro::Task<> loadDivisionsMerge();
  void apply(GridColumns columns);
  void saveUserConfig();

  std::int64_t key_;
  db::AppDb& db_;
  SettingsStore& store_;
  bool loading_ = true;
  std::optional<QString> error_;
  std::optional<LotGridConfig> config_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

 public:
  ~LotGridConfigNotifier() override { *alive_ = false; }
};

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
  LotGridConfigNotifier& notifier_;
  ColumnConfigModel* model_;
  QTableView* table_;
  QLabel* error_;
};

// The settings page of the user's own columns.
class LotGridColumnConfigView : public QWidget {
  Q_OBJECT
 public:
  LotGridColumnConfigView(db::AppDb& db, SettingsStore& store, QWidget* parent = nullptr);
  LotGridConfigNotifier& notifier() { return *notifier_; }
  ColumnConfigurationWidget* editor() const { return editor_; }

 private:
  LotGridConfigNotifier* notifier_;
  ColumnConfigurationWidget* editor_;
};

}  // namespace veltrix
