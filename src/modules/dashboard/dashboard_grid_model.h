#pragma once
// The read-only table of the dashboard's grids: text and number columns, a
// number of 0 drawn as "-" in the disabled colour, numbers centred.

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>

#include <vector>

namespace veltrix {

struct DashboardColumn {
  QString title;
  QString key;
  bool isNumber = false;
  int minWidth = 0;
};

class DashboardGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using Row = std::vector<QVariant>;
  explicit DashboardGridModel(std::vector<DashboardColumn> columns, QObject* parent = nullptr);

  void setRows(std::vector<Row> rows);
  const std::vector<DashboardColumn>& columns() const { return columns_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  std::vector<DashboardColumn> columns_;
  std::vector<Row> rows_;
};

}  // namespace veltrix
