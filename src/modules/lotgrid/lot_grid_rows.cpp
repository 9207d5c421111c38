/*
 * Computes what the grid shows, without touching a widget. Sorted rows go into
 * fromJobsAndCommunities(), which groups them, merges in the communities without lots, adds up
 * pixel offsets and has flattenGroups() produce the lines of the table. Lots are not sorted again
 * inside their group, so sortLots() has to come first. naturalCompare() orders names in the
 * sorting, the choice of first communities and the grouping, which keeps the three in agreement.
 * The remaining functions answer geometry questions about the finished lines and the identifier
 * column.
 */
#include "modules/lotgrid/lot_grid_rows.h"

#include <algorithm>
#include <numeric>

#include "core/logging.h"
#include "model/job_site_update_merge.h"
#include "model/serializers.h"

namespace veltrix {

namespace {

// Only ASCII digits count: the comparison below skips just '0' as a leading zero and orders digits
// by code unit, which would fail across scripts.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

}  // namespace

// Walks both texts with an index each, since equal numbers can take up different lengths. "Lot 9"
// and "Lot 10" agree up to the digits, then 1 significant digit against 2 puts "Lot 9" first.
// Digits are never converted to an integer, so a long run cannot overflow.
int naturalCompare(const QString& a, const QString& b) {
  qsizetype i = 0;
  qsizetype j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      const qsizetype startA = i;
      const qsizetype startB = j;
      while (i < a.size() && a[i] == QLatin1Char('0')) ++i;
      while (j < b.size() && b[j] == QLatin1Char('0')) ++j;
      const qsizetype digitsA = i;
      const qsizetype digitsB = j;
      while (i < a.size() && isDigit(a[i])) ++i;
      while (j < b.size() && isDigit(b[j])) ++j;
      // More significant digits is the larger number; equal lengths compare digit by digit.
      const qsizetype lengthA = i - digitsA;
      const qsizetype lengthB = j - digitsB;
      if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
      for (qsizetype k = 0; k < lengthA; ++k) {
        if (a[digitsA + k] != b[digitsB + k]) return a[digitsA + k] < b[digitsB + k] ? -1 : 1;
      }
      // The same number: fewer leading zeros first.
      const qsizetype zerosA = digitsA - startA;
      const qsizetype zerosB = digitsB - startB;
      // "7" comes before "007" (0 zeros against 2), and this decides even when the texts after the
      // number differ. Because of it, only identical texts compare as 0.
      if (zerosA != zerosB) return zerosA < zerosB ? -1 : 1;
      continue;
    }
    if (a[i] != b[j]) return a[i].unicode() < b[j].unicode() ? -1 : 1;
    ++i;
    ++j;
  }
  // One text is the start of the other: the shorter one comes first.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

namespace {

// The natural rank of each row's text: the few distinct community, builder
// and block names are put in order once, and rows then compare by number
// instead of walking their texts at every comparison.
template <typename Text>
std::vector<std::uint32_t> naturalRanks(const std::vector<db::LotGridRow>& rows, Text text) {
  // Each distinct text gets a slot in order of appearance, the slots are sorted, and the slot
  // numbers are then replaced by ranks. For "B10", "B9", "B10" the slots are 0, 1, 0 and the
  // sorted slots 1, 0, so the ranks become 1, 0, 1.
  QHash<QString, std::uint32_t> slotOf;
  std::vector<QString> distinct;
  std::vector<std::uint32_t> ranks(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const QString& t = text(rows[i]);
    auto it = slotOf.constFind(t);
    if (it == slotOf.constEnd()) {
      it = slotOf.insert(t, std::uint32_t(distinct.size()));
      distinct.push_back(t);
    }
    ranks[i] = *it;
  }
  std::vector<std::uint32_t> bySlot(distinct.size());
  std::iota(bySlot.begin(), bySlot.end(), 0u);
  // No two distinct texts compare equal, so an unstable sort still gives just one result.
  std::sort(bySlot.begin(), bySlot.end(),
            [&distinct](std::uint32_t a, std::uint32_t b) { return naturalCompare(distinct[a], distinct[b]) < 0; });
  std::vector<std::uint32_t> rankOfSlot(distinct.size());
  // Inverts the sorted list: from "which slot is at rank r" to "which rank has this slot".
  for (std::uint32_t r = 0; r < bySlot.size(); ++r) rankOfSlot[bySlot[r]] = r;
  for (auto& r : ranks) r = rankOfSlot[r];
  return ranks;
}

}  // namespace

void sortLots(std::vector<db::LotGridRow>& rows) {
  // Sort the indices, then move each row once into place.
  static const QString kNoBlock;
  using Row = db::LotGridRow;
  // The ranks are indexed by a row's present position, so no row may move until the order is
  // complete.
  const auto communities = naturalRanks(rows, [](const Row& r) -> const QString& { return r.communityName; });
  const auto builders = naturalRanks(rows, [](const Row& r) -> const QString& { return r.accountName; });
  // The lambda returns a reference, so the text for an absent block must outlive the call; a
  // temporary would dangle.
  const auto blocks = naturalRanks(rows, [](const Row& r) -> const QString& { return r.block ? *r.block : kNoBlock; });
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), std::size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (communities[a] != communities[b]) return communities[a] < communities[b];
    if (builders[a] != builders[b]) return builders[a] < builders[b];
    if (blocks[a] != blocks[b]) return blocks[a] < blocks[b];
    // Identifiers are walked as text only when the three ranks tie.
    if (int c = naturalCompare(rows[a].identifier, rows[b].identifier)) return c < 0;
    if (rows[a].communityId != rows[b].communityId) return rows[a].communityId < rows[b].communityId;
    return rows[a].jobSiteIdExternal < rows[b].jobSiteIdExternal;
  });
  // Position i takes row order[i]: follow each cycle of the permutation once.
  for (std::size_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    db::LotGridRow held = std::move(rows[start]);
    std::size_t at = start;
    while (order[at] != start) {
      const std::size_t from = order[at];
      rows[at] = std::move(rows[from]);
      // Marks the place as done, so the outer loop skips it when it gets there.
      order[at] = at;
      at = from;
    }
    rows[at] = std::move(held);
    order[at] = at;
  }
}

QStringList firstCommunityNames(const db::CommunityLots& communities, std::int64_t wanted) {
  QStringList names = communities.names;
  names.removeDuplicates();
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return naturalCompare(a, b) < 0; });
  QStringList chosen;
  std::int64_t lots = 0;
  for (const QString& name : names) {
    // Whole communities are taken: with 60, 50 and 30 lots and 100 wanted, the first two are
    // chosen, holding 110.
    if (lots >= wanted) break;
    chosen << name;
    lots += communities.lotsOf(name);
  }
  if (chosen.size() == names.size()) return {};
  return chosen;
}

void keepEmptiesUpTo(std::vector<db::EmptyCommunity>& empties, const QString& lastName) {
  std::erase_if(empties,
                [&lastName](const db::EmptyCommunity& e) { return naturalCompare(e.communityName, lastName) > 0; });
}

std::optional<Timestamp> completedCutoff(bool showCompleted, const Timestamp& nowUtc) {
  if (showCompleted) return std::nullopt;
  // Goes back 259200 seconds, which is 3 days. In microseconds that exceeds 32 bits, so the
  // constant has to stay a 64-bit one.
  return Timestamp::fromMicrosecondsSinceEpoch(
      nowUtc.microsecondsSinceEpoch() - lotgrid::kCompletedCutoffSeconds * 1'000'000, true);
}

void applyPendingUpdates(std::vector<db::LotGridRow>& rows, const std::map<QString, JobSiteUpdate>& updates,
                         const std::map<QString, std::vector<db::NotSentEdit>>& notSent) {
  if (updates.empty() && notSent.empty()) return;
  for (auto& row : rows) {
    const auto queued = updates.find(row.jobSiteIdExternal);
    const auto givenUp = notSent.find(row.jobSiteIdExternal);
    // A lot found in neither map keeps the edits it already has.
    if (queued == updates.end() && givenUp == notSent.end()) continue;
    setLotEdits(row, layEdits(givenUp == notSent.end() ? std::vector<db::NotSentEdit>() : givenUp->second,
                              queued == updates.end() ? std::nullopt : std::optional(queued->second)));
  }
}

void setLotEdits(db::LotGridRow& row, LotEdits edits) {
  // Both fields are replaced, so laying empty edits over a row clears the earlier ones.
  row.pendingUpdate = std::move(edits.shown);
  row.notSentEdits = edits.notSent.empty() ? db::SharedValue<std::vector<db::NotSentEdit>>() : edits.notSent;
}

LotGridGroups LotGridGroups::fromJobsAndCommunities(std::vector<db::LotGridRow> rows,
                                                    const std::vector<db::EmptyCommunity>& empties) {
  using namespace lotgrid;
  // The result has no lines at all in this case, not even the closing space.
  if (rows.empty() && empties.empty()) return empty();
  LotGridGroups grid;
  grid.isEmpty = false;
  *grid.rows = std::move(rows);
  const auto& lots = *grid.rows;

  // Rows arrive sorted; a group takes its place from its first row.
  QHash<std::pair<std::int64_t, std::int64_t>, std::size_t> groupOfKey;
  for (std::uint32_t i = 0; i < lots.size(); ++i) {
    // Keyed by ids because names can repeat. Lots of two communities with the same name may
    // alternate in the sorted rows, so the group is looked up and not taken from the row before.
    const std::pair<std::int64_t, std::int64_t> key{lots[i].communityId, lots[i].accountId};
    auto it = groupOfKey.find(key);
    if (it == groupOfKey.end()) {
      it = groupOfKey.insert(key, grid.groups.size());
      grid.groups.push_back({{}, lots[i].communityName, lots[i].accountName, 0, lots[i].communityId});
    }
    grid.groups[*it].jobs.push_back(i);
  }
  // Three lots make 3 * 41 + 112 = 235 pixels.
  for (auto& group : grid.groups) group.height = kRowHeight * double(group.jobs.size()) + kHeaderHeight;
  for (const auto& e : empties)
    grid.groups.push_back({{}, e.communityName, e.accountName, kEmptyGroupHeight, e.communityId});
  // Puts the empty communities, appended at the end, in their place by name. The indexes in
  // groupOfKey no longer hold after this. On equal names, groups with lots stay ahead of empty
  // ones.
  std::stable_sort(grid.groups.begin(), grid.groups.end(), [](const LotGridGroup& x, const LotGridGroup& y) {
    if (int c = naturalCompare(x.communityName, y.communityName)) return c < 0;
    return naturalCompare(x.accountName, y.accountName) < 0;
  });

  // Each offset is the sum of the heights before it, so this must follow the sort.
  double y = 0;
  grid.groupOffsets.reserve(grid.groups.size());
  grid.jobOffsets.reserve(qsizetype(lots.size()));
  for (const auto& group : grid.groups) {
    grid.groupOffsets.push_back(y);
    for (std::size_t n = 0; n < group.jobs.size(); ++n) {
      grid.jobOffsets.insert(lots[group.jobs[n]].jobSiteIdExternal, y + kRowHeight * double(n + 1));
    }
    y += group.height;
  }
  grid.totalHeight = y + kTrailingSpace;
  grid.lines = flattenGroups(grid);
  // The inverse of `lines` for lots, used to find a lot's table row without a search.
  grid.lineOfLot.assign(lots.size(), -1);
  for (std::size_t line = 0; line < grid.lines.size(); ++line) {
    if (grid.lines[line].kind == GridLine::Kind::lot) grid.lineOfLot[grid.lines[line].lot] = int(line);
  }
  return grid;
}

StickyHeader stickyHeaderAt(const LotGridGroups& grid, double offset) {
  const auto& tops = grid.groupOffsets;
  if (tops.empty() || offset < 0) return {};
  // The last group whose top is at or above the offset.
  auto it = std::upper_bound(tops.begin(), tops.end(), offset);
  if (it == tops.begin()) return {};
  const int index = int(std::distance(tops.begin(), it)) - 1;
  const LotGridGroup& group = grid.groups[std::size_t(index)];
  const double rowsHeight = group.height - lotgrid::kHeaderHeight;
  // The header stays at the top while rows pass, then leaves with the last of them. With 3 lots
  // from top 0 the rows take 123 pixels: offset 100 gives 0, and offset 200 gives 123 - 200 = -77,
  // leaving 35 pixels of header above the next group at 235.
  const double inEntry = std::clamp(offset - tops[std::size_t(index)], 0.0, rowsHeight);
  return {index, tops[std::size_t(index)] + inEntry - offset};
}

std::vector<GridLine> flattenGroups(const LotGridGroups& grid) {
  std::vector<GridLine> lines;
  if (grid.isEmpty) return lines;
  // A group adds at most three lines besides its lots, and the spacer is one more, so the list
  // never grows beyond this.
  lines.reserve(grid.rows->size() + grid.groups.size() * 3 + 1);
  using K = GridLine::Kind;
  for (std::uint32_t g = 0; g < grid.groups.size(); ++g) {
    const auto& group = grid.groups[g];
    lines.push_back({K::groupTitle, g, 0});
    lines.push_back({K::columnHeader, g, 0});
    if (group.isEmpty()) lines.push_back({K::empty, g, 0});
    for (std::uint32_t lot : group.jobs) lines.push_back({K::lot, g, lot});
  }
  // Its group and lot are mere placeholders, so a reader has to check the kind first.
  lines.push_back({K::spacer, 0, 0});
  return lines;
}

double lineHeight(GridLine::Kind kind) {
  switch (kind) {
    case GridLine::Kind::groupTitle:
      return lotgrid::kTitleHeight;
    case GridLine::Kind::columnHeader:
      return lotgrid::kColumnHeaderHeight;
    case GridLine::Kind::lot:
    case GridLine::Kind::empty:
      return lotgrid::kRowHeight;
    case GridLine::Kind::spacer:
      return lotgrid::kTrailingSpace;
  }
  return lotgrid::kRowHeight;
}

// At offset 100 the name strip (0) and the column header (62) begin above, the first lot (112)
// does not, so the result is 2. A line beginning exactly at the offset is not counted.
int linesAbove(const std::vector<GridLine>& lines, double offset) {
  int count = 0;
  for (double top = 0; count < int(lines.size()) && top < offset; ++count)
    top += lineHeight(lines[std::size_t(count)].kind);
  return count;
}

IdentifierDrag dragIdentifierColumn(double width, double offset, double dx) {
  // A drag either resizes or scrolls, never both. From width 200 and offset 30, dx -10 gives width
  // 190, while dx 10 keeps the width and gives offset 20. With dx 50 the offset stops at 0 and the
  // rest is dropped.
  const double target = std::clamp(width + dx, kMinIdentifierWidth, kMaxIdentifierWidth);
  if (target != width) {
    // Widening while the data columns are scrolled first scrolls them back.
    if (offset > 0 && dx > 0) return {width, std::max(0.0, offset - dx)};
    return {target, offset};
  }
  // At the narrowest, dragging further left scrolls the data columns instead: offset 0 and dx -20
  // give offset 20.
  if (width == kMinIdentifierWidth) return {width, std::max(0.0, offset - dx)};
  // At the widest, a drag to the right scrolls back, unless the step would pass 0; then nothing
  // changes.
  if (width == kMaxIdentifierWidth && offset > 0 && offset - dx >= 0) return {width, offset - dx};
  return {width, offset};
}

}  // namespace veltrix
