/*
 * Presents the grouped lots as one flat Qt table. A row number picks a line, and the line's kind
 * decides whether a cell is answered from its group, from a column definition or from a lot in the
 * shared rows. The groups are const and replaced as a whole by reset(), while lotChanged() only
 * announces that a lot should be read again. The base class puts rows in by steps, so there can be
 * more lines than table rows; lookups are therefore bounded by shownRows().
 */
#include "modules/lotgrid/lot_grid_model.h"

#include <algorithm>

#include "controllers/background.h"
#include "widgets/not_sent_bar.h"

namespace veltrix {

namespace {
const QString kCreateLot = QStringLiteral("Create new lot...");
const QString kNoLots = QStringLiteral("This community does not contain any lots.");
}  // namespace

// Starts with an empty set of groups instead of a null pointer, because the accessors dereference
// groups_ without a check.
LotGridModel::LotGridModel(QObject* parent)
    : SteppedRowsModel(parent), groups_(std::make_shared<const LotGridGroups>()) {}

LotGridModel::~LotGridModel() { releaseInBackground(std::move(groups_)); }

void LotGridModel::reset(SharedLotGridGroups groups, std::vector<const ColumnDefinition*> dataColumns,
                         int linesAtOnce) {
  // Counted now, because the callback below moves `groups` away.
  const int total = int(groups->lines.size());
  // Must be compared before the callback replaces columns_. Pointers are compared in order, so the
  // same definitions in another order count as a change.
  const bool sameColumns = dataColumns == columns_;
  replaceRows(
      total,
      [&] {
        // The last holder of the rows shown so far lets them go off this thread.
        releaseInBackground(std::exchange(groups_, std::move(groups)));
        columns_ = std::move(dataColumns);
      },
      sameColumns, linesAtOnce);
}

void LotGridModel::lotChanged(std::uint32_t lotIndex) {
  const int row = rowOfLot(lotIndex);
  // A lot whose line is not in the table yet needs no signal: its values are read when its row
  // comes in.
  if (row < 0) return;
  Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int LotGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(columns_.size()) + 1;
}

const ColumnDefinition& LotGridModel::column(int column) const {
  // Anything out of range falls back to the identifier, so the reference is valid for any number.
  // With 3 data columns, 3 gives columns_[2] and 4 gives the identifier.
  if (column <= 0 || column > int(columns_.size())) return columnDefinitions().front();
  return *columns_[std::size_t(column - 1)];
}

const db::LotGridRow* LotGridModel::lotAt(int row) const {
  const auto& lines = groups_->lines;
  if (row < 0 || row >= shownRows() || lines[std::size_t(row)].kind != GridLine::Kind::lot) return nullptr;
  // Points into the shared rows, so it must not be kept across a reset().
  return &(*groups_->rows)[lines[std::size_t(row)].lot];
}

int LotGridModel::rowOfLot(std::uint32_t lotIndex) const {
  const auto& rows = groups_->lineOfLot;
  const int row = lotIndex < rows.size() ? rows[lotIndex] : -1;
  // A line beyond the shown rows also gives -1, as does an index past the end.
  return row < shownRows() ? row : -1;
}

int LotGridModel::firstLotRow() const {
  const auto& lines = groups_->lines;
  for (std::size_t row = 0; row < std::size_t(shownRows()); ++row) {
    // The line of an empty community counts too, since its first cell takes the cursor.
    if (lines[row].kind == GridLine::Kind::lot || lines[row].kind == GridLine::Kind::empty) return int(row);
  }
  return -1;
}

int LotGridModel::lastLotRow() const {
  const auto& lines = groups_->lines;
  // Tests before it decrements, so the unsigned counter stops at 0 without wrapping: 5 shown rows
  // are visited as 4 down to 0.
  for (std::size_t row = std::size_t(shownRows()); row-- > 0;) {
    if (lines[row].kind == GridLine::Kind::lot || lines[row].kind == GridLine::Kind::empty) return int(row);
  }
  return -1;
}

QVariant LotGridModel::data(const QModelIndex& index, int role) const {
  const auto& lines = groups_->lines;
  if (!index.isValid() || index.row() >= shownRows()) return {};
  const GridLine& line = lines[std::size_t(index.row())];
  switch (role) {
    case LineKindRole:
      return int(line.kind);
    case GroupIndexRole:
      return int(line.group);
    case LotIndexRole:
      // Lines of other kinds carry lot 0, which is also a real index, so they answer with an
      // invalid value.
      return line.kind == GridLine::Kind::lot ? QVariant(qint64(line.lot)) : QVariant();
    default:
      break;
  }
  const LotGridGroup& group = groups_->groups.empty() ? LotGridGroup{} : groups_->groups[line.group];
  const bool identifier = index.column() == 0;
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole) {
    switch (line.kind) {
      case GridLine::Kind::groupTitle:
        if (identifier) return group.communityName;
        return index.column() == 1 ? QVariant(group.accountName) : QVariant();
      case GridLine::Kind::columnHeader:
        return column(index.column()).title;
      case GridLine::Kind::empty:
        if (identifier) return kCreateLot;
        return index.column() == 1 ? QVariant(kNoLots) : QVariant();
      case GridLine::Kind::spacer:
        return {};
      case GridLine::Kind::lot: {
        const auto& row = (*groups_->rows)[line.lot];
        QString text = column(index.column()).cellText(row);
        // Tooltips and screen readers get in words what the painted cell shows as marks: an
        // overdue lot with 2 notes adds ", overdue, 2 notes".
        if (identifier && role != Qt::DisplayRole) {
          if (row.syncStatus == SyncStatus::failed) text += notSentText(row.jobSiteIdExternal);
          if (row.isOverdue) text += QStringLiteral(", overdue");
          if (row.noteCount > 0) {
            text += row.noteCount == 1 ? QStringLiteral(", 1 note") : QStringLiteral(", %1 notes").arg(row.noteCount);
          }
        }
        return text;
      }
    }
  }
  // The remaining roles read a lot's row, which other lines do not have.
  if (line.kind != GridLine::Kind::lot) return {};
  const auto& row = (*groups_->rows)[line.lot];
  if (role == PendingRole) return column(index.column()).isPending(row);
  if (role == NotSentRole) return column(index.column()).isNotSent(row);
  if (role == OverdueRole) return row.isOverdue;
  return {};
}

QString LotGridModel::notSentText(const QString& jobSiteIdExternal) const {
  return notSentSuffix(groups_->sendRefusals.value(jobSiteIdExternal));
}

QVariant LotGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) return {};
  return column(section).title;
}

Qt::ItemFlags LotGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid() || index.row() >= shownRows()) return Qt::NoItemFlags;
  const GridLine& line = groups_->lines[std::size_t(index.row())];
  // Only lots and the "Create new lot..." cell take the cursor; arrows skip the rest.
  if (line.kind == GridLine::Kind::lot) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (line.kind == GridLine::Kind::empty && index.column() == 0) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  return Qt::NoItemFlags;
}

}  // namespace veltrix
