// Wire records into local change sets: present nulls, computed columns,
// device-only columns left absent, service keys dropped.

#include "api/conversions.h"
#include "database/app_db.h"
#include "model/account.h"
#include "model/account_master.h"
#include "model/community.h"
#include "model/community_account.h"
#include "model/community_alias.h"
#include "model/community_assignment.h"
#include "model/division.h"
#include "model/division_account_config.h"
#include "model/division_market.h"
#include "model/job_site.h"
#include "model/job_site_note.h"
#include "model/job_site_note_attachment.h"
#include "model/job_site_task.h"
#include "model/market.h"
#include "model/serializers.h"
#include "model/team.h"
#include "model/team_user.h"
#include "model/user.h"
#include "model/user_config.h"
#include "model/user_division.h"
#include "model/user_market.h"
#include "model/wire_impl.h"
#include "support/api_test_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace veltrix::test {
namespace {

// The audit members that `record` adds to its JSON. The two user ids differ, so a conversion that
// swapped creator and updater would show.
const char* kAudit =
    R"("created_at":"2024-01-02T03:04:05Z","created_by":1,"updated_at":"2024-02-03T04:05:06Z","updated_by":2)";

// Parses a record the way wire data is parsed, from members written without the outer braces. A
// comma is put between `fields` and the audit members, so `fields` must hold at least one member
// and must not end in a comma.
template <typename T>
T record(const std::string& fields) {
  return standardSerializers().fromJson<T>(nlohmann::ordered_json::parse("{" + fields + "," + kAudit + "}"));
}

// A lot with its required members filled in. `extra` is pasted straight after the last one, so it
// is either empty or starts with its own comma, as in `,"lot":"12"`. The neighbouring floor trades
// carry different values (5, 0, 3, 4), so a conversion that slipped by one place would be caught.
std::string lotJson(const std::string& extra) {
  return R"("job_site_id":99,"job_site_id_external":"L1","community_id":40,"account_id":8,"identifier":"12-B",)"
         R"("identifier_method":2,"source_type":0,"foundation_status":1,"framing_status":2,"preinspection_status":0,)"
         R"("mechanical_status":0,"drywall_status":0,"hvac_status":true,"cabinet_status":1,"tile_status":2,)"
         R"("countertop_status":3,"backsplash_status":4,"lvt_lvp_status":5,"sheet_vinyl_status":0,"wood_status":3,)"
         R"("carpet_status":4)" +
         extra;
}

// A column of a companion can be absent, present and null, or present with a value. `present()`
// tells the first from the other two, and `get()` then tells null from a value, which is why the
// null checks come in pairs with an ASSERT first.
TEST(ConversionsTest, LotColumnsArePresentAndNullsClear) {
  const auto c = api::toCompanion(record<JobSite>(lotJson(R"(,"lot":"12","block":"B")")));
  EXPECT_EQ(*c.jobSiteIdExternal, "L1");
  EXPECT_EQ(*c.communityId, 40);
  // Absent on the wire: present and null, so a stored alias is cleared.
  ASSERT_TRUE(c.communityAliasId.present());
  EXPECT_FALSE(c.communityAliasId.get());
  ASSERT_TRUE(c.jobAddress.present());
  EXPECT_FALSE(c.jobAddress.get());
  ASSERT_TRUE(c.maxStatusUpdatedAt.present());
  EXPECT_EQ(*c.lot, std::optional<QString>("12"));
  // The JSON holds no numeric lot: the conversion works it out from the text "12".
  EXPECT_EQ(*c.lotNumeric, std::optional<std::int64_t>(12));
  // Trades land by meaning, not by wire position.
  EXPECT_EQ(*c.woodStatus, ProductStatus(3));
  EXPECT_EQ(*c.lvtLvpStatus, ProductStatus(5));
  EXPECT_EQ(*c.sheetVinylStatus, ProductStatus(0));
  EXPECT_EQ(*c.carpetStatus, ProductStatus(4));
  EXPECT_TRUE(*c.hvacStatus);
  EXPECT_EQ(*c.createdAt, Timestamp::utc({2024, 1, 2, 3, 4, 5}));
  EXPECT_EQ(*c.updatedBy, 2);
  // Not in the JSON either; the conversion marks a record that came from the service as synced.
  EXPECT_EQ(*c.syncStatus, SyncStatus::synced);
  EXPECT_FALSE(c.rowid.present());
  // Every column is written.
  EXPECT_EQ(c.toColumns(false).size(), std::size_t(db::tables::JobSite::kColumnCount));
}

// The whole text has to be one integer that fits 64 bits; otherwise the column is null, not a
// partial or wrapped number. Blanks around it and a sign are accepted, and 0x1F is read as
// hexadecimal, 1 * 16 + 15 = 31. "12A" gives null rather than 12, and 9223372036854775808, one
// above the largest value, gives null while its negative still fits.
TEST(ConversionsTest, LotNumericReadsWholeNumbersOnly) {
  struct Case {
    std::optional<QString> lot;
    std::optional<std::int64_t> numeric;
  };
  const Case cases[] = {
      {QStringLiteral("12"), 12},
      {QStringLiteral("-3"), -3},
      {QStringLiteral(" +7 "), 7},
      {QStringLiteral("0x1F"), 31},
      {QStringLiteral("007"), 7},
      {QStringLiteral("12A"), std::nullopt},
      {QStringLiteral(""), std::nullopt},
      {QStringLiteral("1.5"), std::nullopt},
      {QStringLiteral("9223372036854775807"), INT64_MAX},
      {QStringLiteral("-9223372036854775808"), INT64_MIN},
      {QStringLiteral("9223372036854775808"), std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(api::lotNumeric(c.lot), c.numeric) << c.lot.value_or("(none)").toStdString();
  // A lot without the `lot` member must still write the numeric column, as null, so that a number
  // stored earlier doesn't outlive the text it came from.
  const auto noLot = api::toCompanion(record<JobSite>(lotJson("")));
  ASSERT_TRUE(noLot.lotNumeric.present());
  EXPECT_FALSE(noLot.lotNumeric.get());
}

// Absent and null are different promises to the database: an absent column is left out of the
// update and keeps its stored value, a null one overwrites it. Send, upload and cache state
// therefore has to be absent here, while members the service may clear, such as `content`, have to
// be present. `StoredRecordsTest` follows the same rule through a real database.
TEST(ConversionsTest, DeviceOnlyColumnsStayAbsent) {
  const auto note = api::toCompanion(record<JobSiteNote>(
      R"("job_site_note_id":5,"job_site_note_id_external":"N1","job_site_id":99,"note_type":0,"is_email_note":false,)"
      R"("category":1,"job_site_id_external":"L1","is_edited":true)"));
  EXPECT_EQ(*note.jobSiteNoteIdExternal, "N1");
  EXPECT_EQ(*note.isEdited, std::optional<bool>(true));
  ASSERT_TRUE(note.content.present());
  EXPECT_FALSE(note.content.get());
  EXPECT_EQ(*note.syncStatus, SyncStatus::synced);
  EXPECT_FALSE(note.sendStatus.present());
  EXPECT_FALSE(note.isPendingDelete.present());
  EXPECT_FALSE(note.rowid.present());

  const auto attachment = api::toCompanion(record<JobSiteNoteAttachment>(
      R"("job_site_note_attachment_id":6,"job_site_note_attachment_id_external":"A1","file_extension":"jpg",)"
      R"("job_site_note_id_external":"N1","job_site_id_external":"L1")"));
  EXPECT_EQ(*attachment.fileExtension, "jpg");
  EXPECT_EQ(*attachment.syncStatus, SyncStatus::synced);
  EXPECT_FALSE(attachment.attachmentStatus.present());
  EXPECT_FALSE(attachment.thumbnailStatus.present());
  EXPECT_FALSE(attachment.uploadStatus.present());
  EXPECT_FALSE(attachment.cacheExpiresAt.present());

  const auto task = api::toCompanion(record<JobSiteTask>(
      R"("job_site_task_id":3,"division_id":4,"job_site_id":99,"stage_type":2,"task_name":"Order tile",)"
      R"("job_site_id_external":"L1")"));
  EXPECT_EQ(*task.jobSiteTaskId, 3);
  EXPECT_EQ(*task.jobSiteIdExternal, "L1");
  // A task that isn't completed has to write the null, or a completion time stored earlier would
  // stay after the service took it back.
  ASSERT_TRUE(task.taskCompletedAt.present());
  EXPECT_FALSE(task.taskCompletedAt.get());
  EXPECT_EQ(*task.syncStatus, SyncStatus::synced);
}

TEST(ConversionsTest, OrganisationRecords) {
  for (const char* assigned : {"", R"(,"is_user_assigned":true)"}) {
    // Whether this pass adds the key decides the expectation: a missing `is_user_assigned` has to
    // read as false, not fail to parse.
    const bool expected = *assigned != 0;
    const auto market =
        api::toCompanion(record<Market>(std::string(R"("market_id":4,"market_name":"Austin")") + assigned));
    EXPECT_EQ(*market.isUserAssigned, expected);
    const auto division = api::toCompanion(record<Division>(
        std::string(R"("division_id":3,"division_name":"North","default_identifier_method":1,)"
                    R"("lot_grid_config":{"columns":[]},"default_lot_pad_length":4,"status_overdue_days":14,)"
                    R"("enable_email_note_self":true)") +
        assigned));
    EXPECT_EQ(*division.isUserAssigned, expected);
    EXPECT_TRUE(*division.enableEmailNoteSelf);
  }

  const auto account = api::toCompanion(record<Account>(
      R"("account_id":8,"market_id":4,"account_name":"Acme","note_email_recipients":["a@x.com","b@x.com"])"));
  // No master account in the JSON: present and null, so storing the record removes an earlier
  // link.
  ASSERT_TRUE(account.accountMasterId.present());
  EXPECT_FALSE(account.accountMasterId.get());
  EXPECT_EQ(*account.noteEmailRecipients, (QStringList{"a@x.com", "b@x.com"}));

  const auto community = api::toCompanion(
      record<Community>(R"("community_id":40,"market_id":4,"community_name":"Oak","product_types":[3,1,7])"));
  // The list keeps the wire's order, 3, 1, 7; it is not sorted.
  EXPECT_EQ(*community.productTypes, (std::vector<ProductType>{ProductType(3), ProductType(1), ProductType(7)}));
  ASSERT_TRUE(community.accentColor.present());
  EXPECT_FALSE(community.accentColor.get());

  // The alias's market is the service's; the local table has no such column.
  const auto alias = api::toCompanion(
      record<CommunityAlias>(R"("community_alias_id":6,"market_id":4,"community_id":40,"alias_name":"Oaks")"));
  EXPECT_EQ(*alias.communityId, 40);
  ASSERT_TRUE(alias.aliasTag.present());
  // Looks through the columns by name, because the companion has no member for the market that
  // could be checked directly.
  for (const auto& [column, value] : alias.toColumns(false)) EXPECT_NE(column, "market_id");

  const auto member =
      api::toCompanion(record<TeamUser>(R"("team_user_id":1,"team_id":2,"user_id":3,"assignment_role":1)"));
  EXPECT_EQ(*member.assignmentRole, AssignmentRole::field);
  // Comes from `kAudit`, which `record` adds to the JSON.
  EXPECT_EQ(*member.createdBy, 1);
}

// Every key of the record is stored in the column of that name, or listed
// as not stored: a member added to a record and its table needs no
// conversion code, and one added to the record alone fails here until it is
// stored or listed.
template <typename Record, typename Table>
void expectEveryWireKeyStoredOrListed() {
  const db::TableInfo& table = Table::info();
  // The calls for all the tables share the checks below, so a failure needs the table's name to be
  // told apart.
  SCOPED_TRACE(table.name.toStdString());
  const QStringList notStored = api::wireKeysNotStored().value(table.name);
  // The JSON is made from the same type description that the loop below walks, so a member added
  // to the record reaches both without a change here.
  const auto companion = api::toCompanion(standardSerializers().fromJson<Record>(everyMemberJson(Record::typeDesc())));
  QStringList written;
  for (const auto& [column, value] : companion.toColumns()) written << column;
  QStringList keys;
  // Walks the record's keys, not the table's columns, so columns the service doesn't send, such as
  // a note's `send_status`, need no entry in the list. A listed key that is written fails as well
  // as an unlisted one that isn't, so the list can't drift from the conversion in either
  // direction.
  for (const wire::FieldDesc& f : Record::typeDesc().record->fields) {
    const QString key = QString::fromLatin1(f.key);
    keys << key;
    if (notStored.contains(key)) {
      EXPECT_FALSE(written.contains(key)) << key.toStdString() << " is listed as not stored";
    } else {
      EXPECT_TRUE(written.contains(key)) << key.toStdString() << " is neither stored nor listed as not stored";
    }
  }
  // Catches the opposite leftover: an entry still listed after its member was renamed or removed
  // from the record.
  for (const auto& key : notStored) EXPECT_TRUE(keys.contains(key)) << key.toStdString() << " is no key of the record";
}

// Each record is checked only through its own line here, so a new record type with a table needs a
// line of its own.
TEST(ConversionsTest, EveryWireKeyIsStoredOrListedAsNotStored) {
  expectEveryWireKeyStoredOrListed<JobSite, db::tables::JobSite>();
  expectEveryWireKeyStoredOrListed<JobSiteTask, db::tables::JobSiteTask>();
  expectEveryWireKeyStoredOrListed<JobSiteNote, db::tables::JobSiteNote>();
  expectEveryWireKeyStoredOrListed<JobSiteNoteAttachment, db::tables::JobSiteNoteAttachment>();
  expectEveryWireKeyStoredOrListed<Account, db::tables::Account>();
  expectEveryWireKeyStoredOrListed<AccountMaster, db::tables::AccountMaster>();
  expectEveryWireKeyStoredOrListed<Market, db::tables::Market>();
  expectEveryWireKeyStoredOrListed<Division, db::tables::Division>();
  expectEveryWireKeyStoredOrListed<DivisionAccountConfig, db::tables::DivisionAccountConfig>();
  expectEveryWireKeyStoredOrListed<DivisionMarket, db::tables::DivisionMarket>();
  expectEveryWireKeyStoredOrListed<Community, db::tables::Community>();
  expectEveryWireKeyStoredOrListed<CommunityAccount, db::tables::CommunityAccount>();
  expectEveryWireKeyStoredOrListed<CommunityAlias, db::tables::CommunityAlias>();
  expectEveryWireKeyStoredOrListed<CommunityAssignment, db::tables::CommunityAssignment>();
  expectEveryWireKeyStoredOrListed<User, db::tables::User>();
  expectEveryWireKeyStoredOrListed<UserDivision, db::tables::UserDivision>();
  expectEveryWireKeyStoredOrListed<UserMarket, db::tables::UserMarket>();
  expectEveryWireKeyStoredOrListed<Team, db::tables::Team>();
  expectEveryWireKeyStoredOrListed<TeamUser, db::tables::TeamUser>();
}

TEST(ConversionsTest, UserFullNameAlwaysHasTheBlank) {
  // Builds the user without the audit members, so this also shows that a user parses when they are
  // missing.
  const auto user = [](const char* first, const char* last) {
    return standardSerializers().fromJson<User>(nlohmann::ordered_json{{"user_id", 7},
                                                                       {"user_type", 1},
                                                                       {"username", "ann"},
                                                                       {"email", "ann@x.com"},
                                                                       {"first_name", first},
                                                                       {"last_name", last},
                                                                       {"is_enabled", true}});
  };
  EXPECT_EQ(*api::toCompanion(user("Ann", "Lee")).fullName, "Ann Lee");
  // The blank is put in even when one name is missing: the last name "Lee" alone gives " Lee", and
  // "Ann" alone gives "Ann " below.
  EXPECT_EQ(*api::toCompanion(user("", "Lee")).fullName, " Lee");
  EXPECT_EQ(api::fullName(user("Ann", "")), "Ann ");
  const auto c = api::toCompanion(user("Ann", "Lee"));
  EXPECT_EQ(*c.userId, 7);
  EXPECT_TRUE(*c.isEnabled);

  // The nested user goes out through `toJson` and back in through `fromJson`, so the comparison
  // below also needs that round trip to keep each stored value. `array()` is spelled out because
  // empty braces would make a JSON null.
  const auto config = standardSerializers().fromJson<UserConfig>(
      nlohmann::ordered_json{{"user", standardSerializers().toJson(user("Bo", "Ng"))},
                             {"divisions", nlohmann::ordered_json::array()},
                             {"markets", nlohmann::ordered_json::array()},
                             {"roles", {1}}});
  EXPECT_EQ(api::toUserCompanion(config), api::toCompanion(user("Bo", "Ng")));
}

// The change sets written into a real database file: what the service cleared
// is cleared, what only this device knows survives a store over the row.
class StoredRecordsTest : public TempDirTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, before `tempFile` is asked for a path. The path is worked out
    // once, and the function given to the database just returns it.
    TempDirTest::SetUp();
    db = std::make_unique<db::AppDb>([p = tempFile(QStringLiteral("veltrix-v011.db"))] { return p; });
  }
  template <typename Table, typename Companion>
  void store(const Table& table, Companion row) {
    // Inserts the row, or updates the one already there with the same key, and waits until that is
    // done, so the next statement of a test sees the result.
    runTask(table.insertOnConflictUpdate(std::move(row)));
  }
  // Raw SQL, past the companions: the tests use it to plant device state that a conversion leaves
  // absent.
  void exec(const QString& sql) {
    runTask(db->run<std::int64_t>([sql](db::DbContext& c) { return c.execute(sql, {}); }));
  }
  // The first column of the first row; absent for NULL.
  std::optional<std::int64_t> number(const QString& sql) {
    return runTask(db->run<std::optional<std::int64_t>>([sql](db::DbContext& c) {
      std::optional<std::int64_t> value;
      c.forEachRow(sql, {}, [&value](const db::ResultRow& r) {
        // Runs for each row that has a value, so the SQL passed in should yield a single row. A
        // NULL leaves `value` unset, which the tests compare with `std::nullopt`.
        if (!r.isNull(0)) value = r.intAt(0);
      });
      return value;
    }));
  }
  std::unique_ptr<db::AppDb> db;
};

// Each part stores a record twice under the same external id and compares the row before and
// after. The lot shows that present nulls clear columns; the note and the attachment show that
// absent columns keep what was planted by SQL between the two stores.
TEST_F(StoredRecordsTest, StoringOverRowsClearsWhatTheServiceClearedAndKeepsDeviceState) {
  // Market 4 and community 40 go in before the lot, whose JSON names community 40.
  store(db->market(), api::toCompanion(record<Market>(R"("market_id":4,"market_name":"Austin")")));
  store(db->community(), api::toCompanion(record<Community>(
                             R"("community_id":40,"market_id":4,"community_name":"Oak","product_types":[])")));

  store(db->jobSite(), api::toCompanion(record<JobSite>(lotJson(R"(,"lot":"12","community_alias_id":6)"))));
  EXPECT_EQ(number("SELECT community_alias_id FROM JobSite"), 6);
  EXPECT_EQ(number("SELECT lot_numeric FROM JobSite"), 12);
  // The same lot L1, now without an alias and with a text that is no number. The count stays 1, so
  // the row was updated rather than added; alias 6 and the number 12 both turn into null.
  store(db->jobSite(), api::toCompanion(record<JobSite>(lotJson(R"(,"lot":"12A")"))));
  EXPECT_EQ(number("SELECT COUNT(*) FROM JobSite"), 1);
  EXPECT_EQ(number("SELECT community_alias_id FROM JobSite"), std::nullopt);
  EXPECT_EQ(number("SELECT lot_numeric FROM JobSite"), std::nullopt);

  // `content` is pasted between quotes without escaping, so it must not hold quotes or
  // backslashes.
  const auto note = [](const char* content) {
    return api::toCompanion(record<JobSiteNote>(
        std::string(
            R"("job_site_note_id":5,"job_site_id":99,"job_site_note_id_external":"N1","job_site_id_external":"L1",)"
            R"("category":1,"note_type":0,"is_edited":false,)"
            R"("is_email_note":false,"content":")") +
        content + "\""));
  };
  store(db->jobSiteNote(), note("first"));
  // Two of these columns are the device's own and must outlast the next store; `sync_status` is
  // written by the conversion, so the next store sets it back to synced.
  exec("UPDATE JobSiteNote SET send_status = 2, is_pending_delete = 1, sync_status = 0");
  store(db->jobSiteNote(), note("second"));
  EXPECT_EQ(number("SELECT send_status FROM JobSiteNote"), 2);
  EXPECT_EQ(number("SELECT is_pending_delete FROM JobSiteNote"), 1);
  EXPECT_EQ(number("SELECT sync_status FROM JobSiteNote"), int(SyncStatus::synced));
  EXPECT_EQ(number("SELECT COUNT(*) FROM JobSiteNote WHERE content = 'second'"), 1);

  const auto attachment = api::toCompanion(record<JobSiteNoteAttachment>(
      R"("job_site_note_attachment_id":6,"job_site_note_attachment_id_external":"A1",)"
      R"("job_site_note_id_external":"N1","job_site_id_external":"L1","file_extension":"jpg")"));
  // A new row takes the columns' defaults.
  store(db->jobSiteNoteAttachment(), attachment);
  // Packs three statuses into one number, because `number` reads a single column: 4, 4 and 1 give
  // 4000000 + 4000 + 1 = 4004001, and the defaults 0, 0 and -1 give -1. A NULL in any of them
  // would make the whole sum NULL and fail the check.
  const QString statuses = QStringLiteral(
      "SELECT attachment_status * 1000000 + thumbnail_status * 1000 + upload_status FROM JobSiteNoteAttachment");
  EXPECT_EQ(number(statuses), -1);
  exec(
      "UPDATE JobSiteNoteAttachment SET attachment_status = 4, thumbnail_status = 4, upload_status = 1, "
      "cache_expires_at = 1700000000");
  // The very same companion again: its statuses and cache expiry are absent, so the values planted
  // above stay, while `sync_status` is written anew.
  store(db->jobSiteNoteAttachment(), attachment);
  EXPECT_EQ(number(statuses), 4004001);
  EXPECT_EQ(number("SELECT cache_expires_at FROM JobSiteNoteAttachment"), 1700000000);
  EXPECT_EQ(number("SELECT sync_status FROM JobSiteNoteAttachment"), int(SyncStatus::synced));
}

}  // namespace
}  // namespace veltrix::test
