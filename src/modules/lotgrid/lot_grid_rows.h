#pragma once
// What the lot grid shows, as pure functions over the rows of a lot query:
// the completed-lot cut-off, the natural order of rows, the overlay of queued
// lot edits, the grouping into builder-and-community blocks with their pixel
// geometry, and the flat row list that the grid's table model serves.

#include <QHash>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "database/app_db.h"
#include "database/lot_grid_row.h"
#include "database/organisation_rows.h"
#include "database/query_rows.h"
#include "modules/common/pending_lot_updates.h"

namespace veltrix {

namespace lotgrid {
// Pixel geometry of the grid.
inline constexpr double kRowHeight = 41;           // a 40-pixel row and its bottom border
inline constexpr double kTitleHeight = 62;         // a group's name strip
inline constexpr double kColumnHeaderHeight = 50;  // a group's column header row
inline constexpr double kHeaderHeight = kTitleHeight + kColumnHeaderHeight;
inline constexpr double kEmptyGroupHeight = kHeaderHeight + kRowHeight;
inline constexpr double kTrailingSpace = 41;
// Lots completed longer ago than this are left out unless asked for.
inline constexpr std::int64_t kCompletedCutoffSeconds = 259200;
}  // namespace lotgrid

// Texts in natural order: runs of digits by value (9 before 10, then fewer
// leading zeros first), everything else code unit by code unit. <0, 0, >0.
int naturalCompare(const QString& a, const QString& b);

// Sorts by community, builder, block (absent as empty) and identifier, each in
// natural order, then by community id and lot id: a total order, so the lots
// of the communities that come first sort exactly as the start of all lots.
void sortLots(std::vector<db::LotGridRow>& rows);

// The community names that come first in the grid's order, as many as hold at
// least `wanted` lots; none when that takes every name (the first lots would be all).
QStringList firstCommunityNames(const db::CommunityLots& communities, std::int64_t wanted);
// Keeps the empty communities that sort at or before `lastName`.
void keepEmptiesUpTo(std::vector<db::EmptyCommunity>& empties, const QString& lastName);

// The instant before which completed lots are left out; none when all are shown.
std::optional<Timestamp> completedCutoff(bool showCompleted, const Timestamp& nowUtc);

// Sets each row's shown and given-up edits from the queued updates merged
// per lot and the given-up ones (layEdits).
void applyPendingUpdates(std::vector<db::LotGridRow>& rows, const std::map<QString, JobSiteUpdate>& updates,
                         const std::map<QString, std::vector<db::NotSentEdit>>& notSent);
// Lays one lot's edits over its row.
void setLotEdits(db::LotGridRow& row, LotEdits edits);

// One line of the grid's table: a group's name strip, its column header
// row, a lot, the message of a community without lots, or the space after
// the last group.
struct GridLine {
  enum class Kind : std::uint8_t { groupTitle, columnHeader, lot, empty, spacer };
  Kind kind = Kind::spacer;
  std::uint32_t group = 0;
  std::uint32_t lot = 0;  // index into rows, for lots
};

struct LotGridGroup {
  // Indexes into LotGridGroups::rows, in display order; empty for a community without lots.
  std::vector<std::uint32_t> jobs;
  QString communityName;
  QString accountName;
  double height = 0;
  std::int64_t communityId = 0;
  bool isEmpty() const { return jobs.empty(); }
};

struct LotGridGroups {
  std::shared_ptr<std::vector<db::LotGridRow>> rows = std::make_shared<std::vector<db::LotGridRow>>();
  std::vector<LotGridGroup> groups;
  // A lot's external id to the vertical position of its row.
  QHash<QString, double> jobOffsets;
  std::vector<double> groupOffsets;
  double totalHeight = 0;
  bool isEmpty = true;
  // The table's lines (flattenGroups) and the line of each lot: worked out
  // with the groups, off the UI thread, which only takes them over.
  std::vector<GridLine> lines;
  std::vector<int> lineOfLot;
  // A lot's external id to the service's reason for refusing it, for the
  // lots made here that the service refused.
  QHash<QString, QString> sendRefusals;

  static LotGridGroups empty() { return {}; }
  // Groups the sorted rows by community and builder, adds the communities
  // without lots, orders the groups by community and builder name, and
  // computes the offsets and the lines.
  static LotGridGroups fromJobsAndCommunities(std::vector<db::LotGridRow> rows,
                                              const std::vector<db::EmptyCommunity>& empties);
};

// Where the sticky header of the group at a scroll offset stands: the group
// and the header's top relative to the top of the view (0 while the group's
// rows pass under it, negative as the group leaves).
struct StickyHeader {
  int group = -1;
  double top = 0;
};
StickyHeader stickyHeaderAt(const LotGridGroups& grid, double offset);

// What the grid shows, shared by the controller and the table model: a new
// result replaces it whole, an edit changes a row in place.
using SharedLotGridGroups = std::shared_ptr<const LotGridGroups>;

std::vector<GridLine> flattenGroups(const LotGridGroups& grid);
double lineHeight(GridLine::Kind kind);
// How many of the lines begin above `offset`, in pixels from the top.
int linesAbove(const std::vector<GridLine>& lines, double offset);

// Resizing the identifier column by a horizontal drag of dx with the data
// columns scrolled to `offset`: the new width (150..300) and offset (never below 0).
struct IdentifierDrag {
  double width = 0;
  double offset = 0;
};
inline constexpr double kMinIdentifierWidth = 150;
inline constexpr double kMaxIdentifierWidth = 300;
IdentifierDrag dragIdentifierColumn(double width, double offset, double dx);

}  // namespace veltrix
