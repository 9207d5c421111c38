// Rows encoded ahead of their insert store exactly what row-by-row inserts
// store, on a real database file, and are refused alike.

#include "support/app_db_fixture.h"

#include "database/encoded_rows.h"

#include <gtest/gtest.h>

namespace veltrix::db::testing {
namespace {

// Writes the same lots into two real database files, row by row into the fixture's db and as one
// encoded block into a second file, then compares what both give back as text. Encoding and
// storing are separate steps: encode adds rows to an EncodedRows block outside any job, and
// insertEncodedIn stores that block inside one. The second test gives both ways a row that must be
// refused and expects the same failures from each.
class EncodedRowsTest : public AppDbTest {
 protected:
  // Lots of several shapes: NULLs written and left out, empty and non-ASCII
  // text (one character outside the basic plane, one NUL), times.
  static std::vector<JobSiteCompanion> lots() {
    auto plain = lot(QStringLiteral("L1"));
    auto full = lot(QStringLiteral("L2"));
    full.jobNumber = std::optional<QString>(QStringLiteral("J-2"));
    full.lotNumeric = std::optional<std::int64_t>(-42);
    full.jobAddress = std::optional<QString>(QStringLiteral("Straße 12 \U0001F3D7 Ørsted"));
    full.framingUpdatedAt = std::optional<Timestamp>(utcAt(1'700'000'000));
    auto nulls = lot(QStringLiteral("L3"));
    // A present null, unlike L1, where the column is left out of the change set altogether.
    nulls.jobNumber = std::optional<QString>();
    nulls.block = std::optional<QString>(QString());
    nulls.buyerName = std::optional<QString>(QString::fromUtf8("a\0b", 3));
    return {plain, full, nulls, lot(QStringLiteral("L4"))};
  }
  // Every stored lot, as text, in id order.
  QStringList storedLots(AppDb& database) {
    QStringList out;
    for (const auto& row : run(database.jobSite().select({}, {}, QStringLiteral("job_site_id_external")).get()))
      out << row.toString();
    return out;
  }
  // The fixture helpers write through db, so the new database takes its place while the
  // organisation is added, and the second swap puts the first one back.
  std::unique_ptr<AppDb> secondFile() {
    auto other = std::make_unique<AppDb>([p = tempFile(QStringLiteral("second.db"))] { return p; });
    std::swap(db, other);
    addOrganisation();
    std::swap(db, other);
    return other;
  }
};

TEST_F(EncodedRowsTest, StoreWhatRowByRowInsertsStore) {
  addOrganisation();
  for (const auto& row : lots()) addLot(row);
  auto encodedFile = secondFile();
  EncodedRows block;
  for (const auto& row : lots()) encodedFile->jobSite().encode(block, row);
  run(encodedFile->run<void>(
      [&block, table = encodedFile->jobSite()](DbContext& c) { table.insertEncodedIn(c, block); }));

  const QStringList expected = storedLots(*db);
  ASSERT_EQ(expected.size(), 4);
  EXPECT_EQ(storedLots(*encodedFile), expected);
}

TEST_F(EncodedRowsTest, ARowMissingARequiredColumnIsRefusedAsARowByRowInsertIs) {
  addOrganisation();
  auto missing = lot(QStringLiteral("L9"));
  missing.identifier = Value<QString>::absent();
  std::vector<IntegrityFailure> rowByRow;
  try {
    addLot(missing);
  } catch (const InvalidDataError& e) {
    rowByRow = e.failures();
  }
  ASSERT_FALSE(rowByRow.empty());

  EncodedRows block;
  db->jobSite().encode(block, lot(QStringLiteral("L1")));
  // The bad row comes second, so the empty table at the end shows that the good row before it was
  // not kept either.
  db->jobSite().encode(block, missing);
  std::vector<IntegrityFailure> encoded;
  try {
    run(db->run<void>([&block, table = db->jobSite()](DbContext& c) {
      c.transaction([&](DbContext& t) { table.insertEncodedIn(t, block); });
    }));
  } catch (const InvalidDataError& e) {
    encoded = e.failures();
  }
  EXPECT_EQ(encoded, rowByRow);
  EXPECT_EQ(count(QStringLiteral("JobSite")), 0);
}

}  // namespace
}  // namespace veltrix::db::testing
