// The status vocabulary and the column definitions: labels and colours of
// every member, the column table, the shown value over a queued one, and the
// one-field updates that edits make.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "model/serializers.h"
#include "modules/common/column_definitions.h"
#include "modules/common/status_styles.h"

namespace veltrix {
namespace {

using db::LotGridRow;

// Checks the tables that give each status its label and colour, and the column definitions that
// read a lot's row and turn an edit into an update. An edit goes through editFor, which compares
// the chosen value with the shown one and returns an update or nothing. mergePendingUpdate then
// lays that update on the row, and from there on the shown value is the queued one. The edit tests
// share a fixture with one row and a manual clock that is installed for the whole process and
// taken out again after each test.
TEST(StatusStyles, EveryMemberHasOneEntryInDeclarationOrder) {
  EXPECT_EQ(StatusStyles<FoundationStatus>::map().size(), 4u);
  EXPECT_EQ(StatusStyles<FramingStatus>::map().size(), 6u);
  EXPECT_EQ(StatusStyles<PreinspectionStatus>::map().size(), 4u);
  EXPECT_EQ(StatusStyles<MechanicalStatus>::map().size(), 7u);
  EXPECT_EQ(StatusStyles<DrywallStatus>::map().size(), 7u);
  EXPECT_EQ(StatusStyles<ProductStatus>::map().size(), 7u);
  EXPECT_EQ(StatusStyles<FoundationStatus>::of(FoundationStatus::undefined).label, QStringLiteral("<Unsupported>"));
  // With alpha 0 an unsupported value is drawn with no colour of its own.
  EXPECT_EQ(StatusStyles<FoundationStatus>::of(FoundationStatus::undefined).color.alpha(), 0);
  EXPECT_EQ(StatusStyles<FramingStatus>::of(FramingStatus::none).label, QStringLiteral("..."));
  EXPECT_EQ(StatusStyles<DrywallStatus>::of(DrywallStatus::complete).color.rgba(), 0xFF2DA280u);
  EXPECT_EQ(StatusStyles<ProductStatus>::of(ProductStatus::inProgress).label, QStringLiteral("Started"));
  EXPECT_EQ(StatusStyles<ProductStatus>::of(ProductStatus::notApplicable).color.rgba(), 0xFF9E9E9Eu);
  EXPECT_EQ(StatusStyles<FramingStatus>::of(FramingStatus::firstFloor).color,
            StatusStyles<FramingStatus>::of(FramingStatus::secondFloor).color);
  EXPECT_EQ(StatusStyles<MechanicalStatus>::of(MechanicalStatus::hvac).color.rgba(), 0xFF976BA9u);
  const auto& list = StatusStyles<MechanicalStatus>::styles();
  ASSERT_EQ(list.size(), 7u);
  // The codes start at -1, so a member's place in the list is its code plus one: entry 0 holds -1
  // and the last of the seven holds 5.
  for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(int(list[i].value), int(i) - 1);
}

// The width given to makeColumnDefinitions decides the cell widths. At 1400 each column has the
// width in this table, while at 600 the status columns share a smaller one. Keys, titles and the
// other properties are checked on the wide set.
TEST(ColumnDefinitions, TableOfKeysTitlesAndSizes) {
  struct Row {
    const char* key;
    const char* title;
    double wide;
    double popoverHeight;
    bool editable;
    bool alt;
  };
  const Row rows[] = {
      {"identifier", "Identifier", 275, 150, false, false},
      {"foundation", "Foundation", 160, 134, true, false},
      {"framing", "Framing", 150, 222, true, false},
      {"preinspection", "Pre-Inspection", 150, 134, true, false},
      {"mechanical", "Mechanical", 150, 266, true, false},
      {"hvac", "HVAC", 100, 9999, false, false},
      {"drywall", "Drywall", 150, 266, true, false},
      {"backsplash", "Backsplash", 136, 266, true, true},
      {"cabinets", "Cabinets", 136, 266, true, true},
      {"carpet", "Carpet", 136, 266, true, true},
      {"countertops", "Countertops", 136, 266, true, true},
      {"tile", "Tile", 136, 266, true, true},
      {"wood", "Wood", 134, 266, true, true},
      {"order_entry", "Order Entry", 100, 9999, false, false},
      {"sheet_vinyl", "Sheet Vinyl", 134, 266, true, true},
      {"lvt_lvp", "LVT/LVP", 134, 266, true, true},
      {"lot_complete", "Lot Complete", 150, 9999, false, false},
  };
  const auto wide = makeColumnDefinitions(1400);
  const auto narrow = makeColumnDefinitions(600);
  // Asserted, because the loop below indexes both lists by the rows of this table.
  ASSERT_EQ(wide.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].key);
    EXPECT_EQ(wide[i].key, QString::fromLatin1(rows[i].key));
    EXPECT_EQ(wide[i].title, QString::fromUtf8(rows[i].title));
    EXPECT_EQ(wide[i].cellWidth, rows[i].wide);
    // Status columns alone give way: one of 160 goes down to 126, and a column that is not a
    // status keeps its width from the table.
    EXPECT_EQ(narrow[i].cellWidth, narrow[i].isStatus() ? 126.0 : rows[i].wide);
    EXPECT_EQ(wide[i].popoverHeight, rows[i].popoverHeight);
    EXPECT_EQ(wide[i].isEditable, rows[i].editable);
    EXPECT_EQ(wide[i].useAltColor, rows[i].alt);
  }
  EXPECT_EQ(columnDefinition(QStringLiteral("nope")), nullptr);
}

// Gives each test a fresh lot with foundation none and framing roof, at a fixed noon in UTC.
class ColumnEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    clock = std::make_shared<ManualClock>(Timestamp::utc({2025, 3, 7, 12}).microsecondsSinceEpoch());
    Clock::setCurrent(clock);
    row.jobSiteIdExternal = QStringLiteral("lot-1");
    row.foundationStatus = FoundationStatus::none;
    row.framingStatus = FramingStatus::roof;
  }
  // The current clock outlives the fixture, so without this a later test would still read the
  // manual one.
  void TearDown() override { Clock::setCurrent(nullptr); }
  // Dereferences at once, so the key must be one from the table: an unknown key yields a null
  // pointer.
  const ColumnDefinition& column(const char* key) { return *columnDefinition(QString::fromLatin1(key)); }
  std::shared_ptr<ManualClock> clock;
  LotGridRow row;
};

TEST_F(ColumnEdits, StatusEditSetsOnlyItsFieldAndEqualValueQueuesNothing) {
  const auto& foundation = column("foundation");
  // The row already shows none, so choosing none again returns no update.
  EXPECT_FALSE(foundation.editFor(row, int(FoundationStatus::none)));
  const auto update = foundation.editFor(row, int(FoundationStatus::complete));
  ASSERT_TRUE(update);
  const auto json = standardSerializers().toJson(*update);
  EXPECT_EQ(json.value("job_site_id_external", std::string()), "lot-1");
  // The default -5 is no status code used here, so a missing key fails instead of matching by
  // chance.
  EXPECT_EQ(json.value("foundation_status", -5), 1);
  EXPECT_TRUE(json.value("has_foundation_status", false));
  // A flag marks its field as part of the edit, and a second flag set by mistake would overwrite
  // another status. Walking the keys instead of naming them covers fields added later as well.
  for (const auto& [key, value] : json.items()) {
    if (key.rfind("has_", 0) == 0 && key != "has_foundation_status") EXPECT_FALSE(value.get<bool>()) << key;
  }
  row.mergePendingUpdate(*update);
  EXPECT_TRUE(foundation.isPending(row));
  EXPECT_FALSE(column("framing").isPending(row));
  EXPECT_EQ(foundation.shownStyle(row).label, QStringLiteral("Complete"));
  EXPECT_EQ(foundation.cellText(row), QStringLiteral("Complete, change not sent yet"));
  // The shown value is the queued one now, so choosing it again queues nothing.
  EXPECT_FALSE(foundation.editFor(row, int(FoundationStatus::complete)));
}

// An unsupported value closes its own cell only: framing is invalid while foundation in the same
// row stays valid. hvac and lot_complete also answer false here, yet editFor works for them, so
// isCellValid must not be read as "can be changed" for those two.
TEST_F(ColumnEdits, UnsupportedStatusIsNotEditable) {
  row.framingStatus = FramingStatus::undefined;
  EXPECT_FALSE(column("framing").isCellValid(row));
  EXPECT_EQ(column("framing").shownStyle(row).label, QStringLiteral("<Unsupported>"));
  EXPECT_TRUE(column("foundation").isCellValid(row));
  EXPECT_FALSE(column("hvac").isCellValid(row));
  EXPECT_FALSE(column("lot_complete").isCellValid(row));
}

// A date column works as a switch: with no date shown an edit sets one, and with a date shown it
// clears it.
TEST_F(ColumnEdits, DatesToggleFromTheShownValueInUtc) {
  const auto& order = column("order_entry");
  auto set = order.editFor(row, std::optional<Timestamp>(utcNow()));
  ASSERT_TRUE(set);
  ASSERT_TRUE(set->orderEntryCompletedAt());
  EXPECT_TRUE(set->orderEntryCompletedAt()->isUtc());
  row.mergePendingUpdate(*set);
  // A click on the now checked box clears it, whatever date the click passes.
  clock->advanceMillis(1000);
  const auto clear = order.editFor(row, std::optional<Timestamp>(utcNow()));
  ASSERT_TRUE(clear);
  // A cleared date is an update with its flag set and no value. Without the flag, clearing could
  // not be told from leaving the field alone.
  EXPECT_TRUE(clear->hasOrderEntryCompletedAt().value_or(false));
  EXPECT_FALSE(clear->orderEntryCompletedAt());

  const auto& complete = column("lot_complete");
  // The lot has no completion date, so asking for none changes nothing and returns no update.
  EXPECT_FALSE(complete.editFor(row, std::optional<Timestamp>()));
  row.jobSiteCompletedAt = Timestamp::utc({2025, 1, 2});
  const auto reopen = complete.editFor(row, std::optional<Timestamp>());
  ASSERT_TRUE(reopen);
  EXPECT_TRUE(reopen->hasJobSiteCompletedAt().value_or(false));
  EXPECT_FALSE(reopen->jobSiteCompletedAt());

  const auto& hvac = column("hvac");
  // hvac takes a plain bool; the row shows false, so only true makes an update.
  EXPECT_FALSE(hvac.editFor(row, false));
  ASSERT_TRUE(hvac.editFor(row, true));
  EXPECT_TRUE(*hvac.editFor(row, true)->hvacStatus());
}

// The second merge must add to the queued update and not replace it, or foundation would fall back
// from complete to the stored none.
TEST_F(ColumnEdits, TwoQueuedEditsOfOneLotStayMerged) {
  row.mergePendingUpdate(*column("foundation").editFor(row, int(FoundationStatus::complete)));
  row.mergePendingUpdate(*column("framing").editFor(row, int(FramingStatus::firstFloor)));
  EXPECT_EQ(column("foundation").shownCode(row), int(FoundationStatus::complete));
  EXPECT_EQ(column("framing").shownCode(row), int(FramingStatus::firstFloor));
}

}  // namespace
}  // namespace veltrix
