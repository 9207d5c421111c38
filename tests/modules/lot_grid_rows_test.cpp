// The grid's pure rules as tables of cases: natural order, the cut-off, the
// overlay of queued edits, grouping with its offsets, sticky headers, the
// flat lines and the identifier column drag.

#include <gtest/gtest.h>

#include <algorithm>

#include "model/serializers.h"
#include "modules/common/column_provider.h"
#include "modules/lotgrid/lot_grid_rows.h"

namespace veltrix {
namespace {

using db::LotGridRow;

// Runs the lot grid's plain functions on hand-built rows, with no database and no window. Small
// helpers make rows and column configurations holding just the fields a rule reads, and each test
// passes them through sorting, cutting, merging or grouping and compares the whole result. Rows
// reach the grouping in sorted order, either through sortLots or because the test adds them that
// way. Heights and offsets are compared as literal numbers, so a changed row or header height
// shows up in more than one test. The last tests follow a column configuration from the divisions
// and the user's stored one to the list that is shown.
LotGridRow lotRow(const char* id, std::int64_t community, const char* communityName, std::int64_t account,
                  const char* accountName, const char* identifier, std::optional<QString> block = std::nullopt) {
  LotGridRow r;
  r.jobSiteIdExternal = QString::fromLatin1(id);
  r.communityId = community;
  r.communityName = QString::fromLatin1(communityName);
  r.accountId = account;
  r.accountName = QString::fromLatin1(accountName);
  r.identifier = QString::fromLatin1(identifier);
  r.block = std::move(block);
  return r;
}

// Runs of digits compare by their value, so "Lot 2" comes before "Lot 10" although the character
// '1' sorts before '2'. Equal values still get an order: the run with fewer leading zeros comes
// first, which puts "7" before "007". Without that tie-break "Lot 2" and "Lot 02" would count as
// equal and their order would hang on the input.
TEST(LotGridRules, NaturalOrder) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  // "Lot 2" and "Lot 02" are given both ways round, to show that swapping the arguments flips the
  // sign. "B" before "a" fixes that upper case sorts ahead of lower case, and the empty text comes
  // before "A".
  const Case cases[] = {
      {"Lot 2", "Lot 10", -1}, {"Lot 2", "Lot 02", -1}, {"Lot 02", "Lot 2", 1}, {"a", "a", 0},
      {"B", "a", -1},          {"", "A", -1},           {"9", "10", -1},        {"x10y2", "x10y10", -1},
      {"007", "7", 1},         {"Lot 10", "Lot 9", 1},  {"abc", "ab", 1},       {"100", "99", 1},
  };
  for (const Case& c : cases) {
    const int got = naturalCompare(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
    // Just the sign counts, so the result is reduced to -1, 0 or 1: a return of 7 gives 1 - 0 = 1,
    // and -3 gives 0 - 1 = -1.
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
  }
}

// The keys apply in the order community name, builder name, block, identifier, community id, lot
// id. "b" leads the Oak lots of Acme although it is Lot 30, because a lot without a block sorts
// before block B. "c" and "h" tie on names, block and identifier, so community 1 goes before 4,
// and both precede "d" since Lot 2 is below Lot 10.
TEST(LotGridRules, SortByCommunityBuilderBlockIdentifier) {
  std::vector<LotGridRow> rows{
      lotRow("d", 1, "Oak", 1, "Acme", "Lot 10", QStringLiteral("B")),
      lotRow("c", 1, "Oak", 1, "Acme", "Lot 2", QStringLiteral("B")),
      lotRow("b", 1, "Oak", 1, "Acme", "Lot 30"),
      // Equal names, block and identifier: the community id, then the lot id.
      lotRow("f", 1, "Oak", 2, "Birch", "Lot 1"),
      lotRow("h", 4, "Oak", 1, "Acme", "Lot 2", QStringLiteral("B")),
      lotRow("e", 1, "Oak", 2, "Birch", "Lot 1"),
      lotRow("a", 2, "Elm", 1, "Acme", "Lot 5"),
      lotRow("g", 3, "Ash", 1, "Acme", "Lot 1"),
  };
  QStringList order;
  // The same order from any starting order: the first lots read alone sort as the start of all.
  for (int turn = 0; turn < 2; ++turn) {
    sortLots(rows);
    order.clear();
    for (const auto& r : rows) order << r.jobSiteIdExternal;
    EXPECT_EQ(order, (QStringList{"g", "a", "b", "c", "h", "d", "e", "f"}));
    // The second turn starts from the exact reverse of the sorted list. A sort that left ties in
    // input order would now give "h" before "c" and "f" before "e", and fail.
    std::reverse(rows.begin(), rows.end());
  }
}

// Names are taken in natural order and their lots added up until the wanted number is reached. The
// running totals here are Ash 5, Birch 5, Community 2 55, Community 9 115 and Community 10 155. An
// empty result means that no name may be left out, not that none was found.
TEST(LotGridRules, FirstCommunitiesInNaturalOrderUntilEnoughLots) {
  const QHash<QString, std::int64_t> lots{
      {QStringLiteral("Community 10"), 40}, {QStringLiteral("Community 2"), 50},  // two communities of that name
      {QStringLiteral("Ash"), 5},           {QStringLiteral("Community 9"), 60},
      {QStringLiteral("Birch"), 0},  // no lots yet
  };
  struct Case {
    std::int64_t wanted;
    QStringList names;
    QStringList counted;  // the names whose lots were counted
  };
  // For 6, Ash gives 5, Birch adds nothing but stays in the list, and Community 2 lifts the total
  // to 55, which ends the walk. The pairs 5 and 6, 55 and 56, 115 and 116 fix that reaching the
  // wanted number exactly is enough.
  const Case cases[] = {
      {1, {"Ash"}, {"Ash"}},
      {5, {"Ash"}, {"Ash"}},
      {6, {"Ash", "Birch", "Community 2"}, {"Ash", "Birch", "Community 2"}},
      {55, {"Ash", "Birch", "Community 2"}, {"Ash", "Birch", "Community 2"}},
      {56, {"Ash", "Birch", "Community 2", "Community 9"}, {"Ash", "Birch", "Community 2", "Community 9"}},
      {115, {"Ash", "Birch", "Community 2", "Community 9"}, {"Ash", "Birch", "Community 2", "Community 9"}},
      // Every name: the first lots would be all of them.
      {116, {}, {"Ash", "Birch", "Community 2", "Community 9", "Community 10"}},
      {1000, {}, {"Ash", "Birch", "Community 2", "Community 9", "Community 10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wanted);
    QStringList counted;
    // The names come unsorted, and "Community 2" comes twice. It must be counted once: adding its
    // 50 twice would give 105 for a wanted 56 and stop before Community 9.
    const db::CommunityLots communities{{"Community 10", "Community 2", "Ash", "Community 2", "Community 9", "Birch"},
                                        [&](const QString& name) {
                                          // Records each call, so the test also sees that counting
                                          // stops early: a wanted 5 must ask about Ash alone.
                                          counted << name;
                                          return lots.value(name);
                                        }};
    EXPECT_EQ(firstCommunityNames(communities, c.wanted), c.names);
    EXPECT_EQ(counted, c.counted);
  }
  EXPECT_TRUE(firstCommunityNames({{}, [](const QString&) { return std::int64_t(1); }}, 10).isEmpty());
}

// The bound is inclusive and follows the natural order. "Community 9" itself stays and "Community
// 10" goes, where a plain text comparison would have put 10 before 9 and kept it. The survivors
// keep the order they came in.
TEST(LotGridRules, EmptyCommunitiesUpToTheLastNameOfTheFirstLots) {
  std::vector<db::EmptyCommunity> empties{{1, QStringLiteral("Community 10")},
                                          {2, QStringLiteral("Community 9")},
                                          {3, QStringLiteral("Community 2")},
                                          {4, QStringLiteral("Ash")}};
  keepEmptiesUpTo(empties, QStringLiteral("Community 9"));
  QList<std::int64_t> kept;
  for (const auto& e : empties) kept << e.communityId;
  EXPECT_EQ(kept, (QList<std::int64_t>{2, 3, 4}));
}

// With the flag true there is no cut-off at all, so the optional is empty. Otherwise three whole
// days are taken off and the time of day stays: noon on 10 March gives noon on 7 March.
TEST(LotGridRules, CutoffIsThreeDaysBeforeNowOrNone) {
  const Timestamp now = Timestamp::utc({2025, 3, 10, 12});
  EXPECT_FALSE(completedCutoff(true, now));
  EXPECT_EQ(*completedCutoff(false, now), Timestamp::utc({2025, 3, 7, 12}));
}

// A later item overlays an earlier one field by field. Item 4 changes framing from roof to
// firstFloor, while the foundation status of item 1 survives because item 4 leaves that field's
// flag unset. Item 2 cannot be parsed and item 3 names no lot; each is passed over without ending
// the merge.
TEST(LotGridRules, QueuedUpdatesMergeInOrderAndBadItemsAreSkipped) {
  // Stores the update as serialized text, the form the queue holds, so the merge has to parse it
  // back.
  auto item = [](std::int64_t id, const char* lot, const JobSiteUpdate& u) {
    return db::PendingOutgoingItem{id, db::OutgoingType::jobSiteUpdate, QString::fromLatin1(lot),
                                   QString::fromStdString(serializers().toText(u))};
  };
  const auto first = JobSiteUpdateBuilder()
                         .jobSiteIdExternal(QStringLiteral("L1"))
                         .hasFramingStatus(true)
                         .framingStatus(FramingStatus::roof)
                         .hasFoundationStatus(true)
                         .foundationStatus(FoundationStatus::complete)
                         .build();
  const auto second = JobSiteUpdateBuilder()
                          .jobSiteIdExternal(QStringLiteral("L1"))
                          .hasFramingStatus(true)
                          .framingStatus(FramingStatus::firstFloor)
                          .build();
  std::vector<db::PendingOutgoingItem> items{
      item(1, "L1", first),
      {2, db::OutgoingType::jobSiteUpdate, QStringLiteral("L1"), QStringLiteral("not json")},
      {3, db::OutgoingType::jobSiteUpdate, std::nullopt, QString::fromStdString(serializers().toText(second))},
      item(4, "L1", second),
  };
  const auto merged = mergePendingItems(items);
  ASSERT_EQ(merged.size(), 1u);
  const JobSiteUpdate& u = merged.at(QStringLiteral("L1"));
  EXPECT_EQ(u.framingStatus(), FramingStatus::firstFloor);
  EXPECT_EQ(u.foundationStatus(), FoundationStatus::complete);

  std::vector<LotGridRow> rows{lotRow("L1", 1, "Oak", 1, "Acme", "1"), lotRow("L2", 1, "Oak", 1, "Acme", "2")};
  // Rows are matched by their external id, so L2, which has nothing queued, must keep its
  // pendingUpdate empty.
  applyPendingUpdates(rows, merged, {});
  EXPECT_TRUE(rows[0].pendingUpdate);
  EXPECT_FALSE(rows[1].pendingUpdate);
}

// A group is 41 high for each lot plus 112, and an empty community still takes one line, hence 41
// + 112 = 153 for Ash and Elm as well as for Acme's single lot. Each top is the sum of the heights
// above it: 0, 153, 306, 459.
TEST(LotGridRules, GroupsHeightsAndOffsets) {
  std::vector<LotGridRow> rows{
      lotRow("a1", 1, "Oak", 2, "Birch", "1"),
      lotRow("a2", 1, "Oak", 2, "Birch", "2"),
      lotRow("a3", 1, "Oak", 2, "Birch", "3"),
      lotRow("b1", 1, "Oak", 1, "Acme", "1"),
  };
  sortLots(rows);
  // Elm is passed before Ash and neither has lots, yet both must land by name among the groups.
  const std::vector<db::EmptyCommunity> empties{{5, QStringLiteral("Elm"), 1, QStringLiteral("Acme"), {}},
                                                {6, QStringLiteral("Ash"), 1, QStringLiteral("Acme"), {}}};
  const auto grid = LotGridGroups::fromJobsAndCommunities(rows, empties);
  ASSERT_EQ(grid.groups.size(), 4u);
  struct Expect {
    const char* community;
    const char* builder;
    double height;
    double top;
  };
  const Expect expected[] = {{"Ash", "Acme", 153, 0},
                             {"Elm", "Acme", 153, 153},
                             {"Oak", "Acme", 153, 306},
                             {"Oak", "Birch", 41 * 3 + 112, 459}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(grid.groups[i].communityName, QString::fromLatin1(expected[i].community));
    EXPECT_EQ(grid.groups[i].accountName, QString::fromLatin1(expected[i].builder));
    EXPECT_EQ(grid.groups[i].height, expected[i].height);
    EXPECT_EQ(grid.groupOffsets[i], expected[i].top);
  }
  // A lot's offset counts one line of 41 at the top of its group and then the lots above it. a3 is
  // the third lot, so 459 + 41 + 2 * 41 = 582; b1 is the first, so 306 + 41 = 347.
  EXPECT_EQ(grid.jobOffsets.value(QStringLiteral("a3")), 459 + 41 * 3);
  EXPECT_EQ(grid.jobOffsets.value(QStringLiteral("b1")), 306 + 41);
  // The last group ends at 459 + 235 = 694, and one more line of 41 follows it.
  EXPECT_EQ(grid.totalHeight, 459 + 235 + 41);
  EXPECT_FALSE(grid.isEmpty);
  EXPECT_TRUE(LotGridGroups::fromJobsAndCommunities({}, {}).isEmpty);

  // The heights of the single lines must add up to the total found group by group, or scroll
  // offsets and drawn lines would drift apart.
  const auto lines = flattenGroups(grid);
  double total = 0;
  for (const auto& line : lines) total += lineHeight(line.kind);
  EXPECT_EQ(total, grid.totalHeight);
  // The lines come with the groups, each lot's line found from its index.
  ASSERT_EQ(grid.lines.size(), lines.size());
  ASSERT_EQ(grid.lineOfLot.size(), grid.rows->size());
  for (std::uint32_t lot = 0; lot < grid.rows->size(); ++lot) {
    // lineOfLot is indexed by the lot's position in grid.rows, and the line found there must point
    // back to the same lot.
    const GridLine& line = grid.lines[std::size_t(grid.lineOfLot[lot])];
    EXPECT_EQ(line.kind, GridLine::Kind::lot);
    EXPECT_EQ(line.lot, lot);
  }
}

// The header stays at 0 while the scrolled distance within its group is at most the height of the
// lots, and is then pushed up by the excess. Oak has 123, so offset 150 gives 123 - 150 = -27. At
// 235 Pine takes over; 300 lies 65 into it and Pine has 41, so its top is 41 - 65 = -24.
TEST(LotGridRules, StickyHeaderFollowsTheGroupUnderTheTop) {
  std::vector<LotGridRow> rows;
  for (const char* id : {"1", "2", "3"}) rows.push_back(lotRow(id, 1, "Oak", 1, "Acme", id));
  rows.push_back(lotRow("4", 2, "Pine", 1, "Acme", "4"));
  const auto grid = LotGridGroups::fromJobsAndCommunities(rows, {});
  // Oak: top 0, height 235 (rows 123); Pine: top 235.
  struct Case {
    double offset;
    int group;
    double top;
  };
  const Case cases[] = {{0, 0, 0},      {100, 0, 0}, {123, 0, 0}, {150, 0, -27},
                        {234, 0, -111}, {235, 1, 0}, {260, 1, 0}, {300, 1, -24}};
  for (const Case& c : cases) {
    const StickyHeader s = stickyHeaderAt(grid, c.offset);
    EXPECT_EQ(s.group, c.group) << c.offset;
    EXPECT_EQ(s.top, c.top) << c.offset;
  }
}

// A drag to the left narrows the column first, to no less than 150, and the rest of that step is
// dropped: 200 with -100 ends at 150 with offset 0. At 150 already, the drag goes into the offset,
// so -20 raises 100 to 120. From offset 0 a drag to the right widens up to 300: 275 with 40 gives
// 300, not 315.
TEST(LotGridRules, IdentifierDragClampsWidthAndOffset) {
  struct Case {
    double width, offset, dx, newWidth, newOffset;
  };
  const Case cases[] = {
      {275, 0, 40, 300, 0},   {275, 30, 40, 275, 0},    {150, 100, -20, 150, 120},
      {275, 5, -10, 265, 5},  {150, 10, 30, 150, 0},    {300, 50, 20, 300, 30},
      {300, 10, 20, 300, 10}, {150, 0, -500, 150, 500}, {200, 0, -100, 150, 0},
  };
  for (const Case& c : cases) {
    const auto got = dragIdentifierColumn(c.width, c.offset, c.dx);
    EXPECT_EQ(got.width, c.newWidth) << c.width << " " << c.offset << " " << c.dx;
    EXPECT_EQ(got.offset, c.newOffset) << c.width << " " << c.offset << " " << c.dx;
  }
}

// Each tuple is the key, then enabled, then visible.
LotGridConfig cfg(std::initializer_list<std::tuple<const char*, bool, bool>> columns) {
  GridColumns list;
  for (const auto& [key, enabled, visible] : columns) {
    list.push_back(
        LotGridColumnConfigBuilder().key(QString::fromLatin1(key)).isEnabled(enabled).isVisible(visible).build());
  }
  return configOf(list);
}

QStringList keys(const LotGridConfig& c) {
  QStringList out;
  for (const auto& column : c.columns()) out << column.key();
  return out;
}

TEST(ColumnConfiguration, MergeRules) {
  // Nothing assigned, nothing stored: the five visible defaults.
  const auto plain = mergeUserConfig({}, std::nullopt);
  EXPECT_EQ(plain.columns().size(), 16u);
  QStringList visible;
  for (const auto& c : plain.columns()) {
    // A column whose visibility is unset counts as shown.
    if (c.isVisible().value_or(true)) visible << c.key();
  }
  EXPECT_EQ(visible, (QStringList{"foundation", "framing", "mechanical", "drywall", "lot_complete"}));
  // A division disabling hvac and carpet.
  EXPECT_EQ(mergeDivisionConfigs({cfg({{"hvac", false, false}, {"carpet", false, false}})}).columns().size(), 14u);
  // Two divisions: tile visible in one of them is visible.
  const auto combined = combineWith(cfg({{"tile", true, true}}), cfg({{"tile", true, false}}));
  // Visible in one division is enough, although the second one hides it; value_or(false) makes an
  // unset flag fail too.
  EXPECT_TRUE(combined.columns()[0].isVisible().value_or(false));
  // A stored order moving lot_complete to the front.
  const auto moved = mergeUserConfig({}, cfg({{"lot_complete", true, true}, {"foundation", true, true}}));
  // lot_complete takes the first place and framing follows it directly, while foundation, second
  // in the stored list, ends in the last of the 16 places.
  EXPECT_EQ(keys(moved).mid(0, 3), (QStringList{"lot_complete", "framing", "preinspection"}));
  EXPECT_EQ(keys(moved).at(15), QStringLiteral("foundation"));
  // Unknown keys and keys disabled by the divisions are dropped.
  const auto dropped =
      mergeUserConfig({cfg({{"hvac", false, false}})}, cfg({{"gone", true, true}, {"hvac", true, true}}));
  EXPECT_FALSE(keys(dropped).contains(QStringLiteral("gone")));
  EXPECT_FALSE(keys(dropped).contains(QStringLiteral("hvac")));
  // A damaged stored configuration with a repeated key: the first entry wins, shown once.
  const auto repeated = mergeUserConfig({}, cfg({{"framing", true, false}, {"framing", true, true}}));
  EXPECT_EQ(keys(repeated).count(QStringLiteral("framing")), 1);
  // The first framing entry hides the column and the second shows it, so a hidden column proves
  // that the first one was kept.
  EXPECT_FALSE(repeated.columns()[1].isVisible().value_or(true));
}

// The target index counts positions before the column is taken out. Moving A from 0 to 3 therefore
// puts it in front of D, at index 2 of the result. Moving up needs no such correction: D from 3 to
// 0 becomes the first.
TEST(ColumnConfiguration, ReorderIndexRule) {
  const auto four = cfg({{"A", true, true}, {"B", true, true}, {"C", true, true}, {"D", true, true}});
  EXPECT_EQ(keys(configOf(reorderColumns(four.columns().items(), 0, 3))), (QStringList{"B", "C", "A", "D"}));
  EXPECT_EQ(keys(configOf(reorderColumns(four.columns().items(), 3, 0))), (QStringList{"D", "A", "B", "C"}));
}

}  // namespace
}  // namespace veltrix
