#pragma once
// The lot grid as one table: a line per group name strip, column header row,
// lot, empty-community message and the closing space; column 0 is the
// identifier, the data columns follow in configuration order. The frozen
// identifier view and the scrolling data view share it.

#include <cstdint>
#include <vector>

#include "modules/common/column_definitions.h"
#include "modules/lotgrid/lot_grid_rows.h"
#include "widgets/stepped_rows_model.h"

namespace veltrix {

class LotGridModel : public SteppedRowsModel {
  Q_OBJECT
 public:
  enum Role {
    LineKindRole = Qt::UserRole + 1,
    LotIndexRole,
    GroupIndexRole,
    PendingRole,
    // The cell shows an edit the service refused (or the outbox gave up).
    NotSentRole,
    OverdueRole,
  };

  explicit LotGridModel(QObject* parent = nullptr);
  // The rows and lines shown go off the UI thread: a page that leaves does not wait for them.
  ~LotGridModel() override;

  // Replaces everything shown: the groups are taken over as they are, their
  // lines already worked out, and go into the table in steps. At once go the
  // lines shown before (when the columns stay, the rows shown stay and take
  // the new values), `linesAtOnce` and the first step, whichever are more.
  void reset(SharedLotGridGroups groups, std::vector<const ColumnDefinition*> dataColumns, int linesAtOnce = 0);
  // One lot's cells changed in place.
  void lotChanged(std::uint32_t lotIndex);

  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  const LotGridGroups& groups() const { return *groups_; }
  const std::vector<GridLine>& lines() const { return groups_->lines; }
  const GridLine& line(int row) const { return groups_->lines[std::size_t(row)]; }
  // The definition of a column: the identifier for 0.
  const ColumnDefinition& column(int column) const;
  int dataColumnCount() const { return int(columns_.size()); }
  const db::LotGridRow* lotAt(int row) const;
  // The table row of a lot, or -1.
  int rowOfLot(std::uint32_t lotIndex) const;
  int firstLotRow() const;
  int lastLotRow() const;

  // The lines put into the table in one turn of the event loop.
  static constexpr int kLinesPerStep = kRowsPerStep;

 private:
  // ", not sent" with the service's reason when it refused the lot.
  QString notSentText(const QString& jobSiteIdExternal) const;
  SharedLotGridGroups groups_;
  std::vector<const ColumnDefinition*> columns_;
};

}  // namespace veltrix
