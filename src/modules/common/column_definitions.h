#pragma once
// One definition per lot-grid column: its title, widths and popover size,
// what a lot row shows in it (the queued value over the stored one), and how
// a chosen value becomes a one-field lot update. The grid, the column
// configuration editor and the lot page all read these; none of it draws.

#include <QColor>
#include <QString>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "database/lot_grid_row.h"
#include "model/job_site_update.h"
#include "modules/common/status_styles.h"

namespace veltrix {

enum class ColumnKind { identifier, stage, trade, hvac, orderEntry, lotComplete };

// What an editor hands back: a status code, a yes/no value, or a date (none clears it).
using ColumnValue = std::variant<int, bool, std::optional<Timestamp>>;

// How a status column reads and writes its field of a lot.
struct StatusField {
  int (*stored)(const db::LotGridRow&);
  std::optional<Timestamp> (*storedDate)(const db::LotGridRow&);
  // The queued value when the update's flag is set: the code, or -1 when it clears the field.
  std::optional<int> (*queued)(const JobSiteUpdate&);
  void (*write)(JobSiteUpdateBuilder&, int code);
  // When the stage was completed, counting a queued completion as now (stages only).
  std::optional<Timestamp> (*completedAt)(const db::LotGridRow&);
};

class ColumnDefinition {
 public:
  QString key;
  QString title;
  ColumnKind kind = ColumnKind::identifier;
  // Decided when the definition is made: status columns are narrower on a
  // window of 600 logical pixels or less.
  double cellWidth = 0;
  double popoverWidth = 0;
  double popoverHeight = 0;
  bool isEditable = false;
  bool useAltColor = false;
  // Status columns: the choices in list order (`undefined` first) and the field.
  std::vector<StatusChoice> styles;
  std::optional<StatusField> field;

  static constexpr int kNarrowWindow = 600;
  static constexpr double kNarrowStatusWidth = 126;

  bool isStatus() const { return kind == ColumnKind::stage || kind == ColumnKind::trade; }
  // The row's queued update sets this column's field, and no given-up one does.
  bool isPending(const db::LotGridRow& row) const;
  // The service's reason for the given-up edit of this column's field that
  // the cell shows (empty when it gave none); none when the cell shows none.
  std::optional<QString> notSentReason(const db::LotGridRow& row) const;
  bool isNotSent(const db::LotGridRow& row) const { return notSentReason(row).has_value(); }
  // Status columns: the shown code and its style; the stored code and style.
  int shownCode(const db::LotGridRow& row) const;
  const StatusChoice& shownStyle(const db::LotGridRow& row) const;
  const StatusChoice& styleOf(int code) const;
  // HVAC: the shown value. Order Entry and Lot Complete: the shown date.
  bool shownFlag(const db::LotGridRow& row) const;
  std::optional<Timestamp> shownDate(const db::LotGridRow& row) const;
  // Whether a popover may edit the cell: a status column whose shown status is known.
  bool isCellValid(const db::LotGridRow& row) const;
  // The one-field update that a chosen value makes, or none when it equals the shown value.
  std::optional<JobSiteUpdate> editFor(const db::LotGridRow& row, const ColumnValue& value) const;
  // What the cell says, for screen readers and tests.
  QString cellText(const db::LotGridRow& row) const;

 private:
  std::optional<int> queuedCode(const db::LotGridRow& row) const;
  // Whether `update` sets this column's field.
  bool sets(const JobSiteUpdate& update) const;
};

// The seventeen definitions in their fixed order, "identifier" first; widths
// are chosen from the window width at the first call and kept for the run.
const std::vector<ColumnDefinition>& columnDefinitions();
// The definition of a key; nullptr for an unknown key.
const ColumnDefinition* columnDefinition(const QString& key);
// Fresh definitions for a window width (the lot page builds its own).
std::vector<ColumnDefinition> makeColumnDefinitions(int windowWidth);

// The current time in UTC, as every edit writes it.
Timestamp utcNow();

}  // namespace veltrix
