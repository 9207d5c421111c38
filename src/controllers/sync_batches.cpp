#include "controllers/sync_batches.h"

#include "api/conversions.h"
#include "controllers/sync_lists.h"
#include "core/logging.h"
#include "database/app_db.h"
#include "database/app_paths.h"
#include "database/enum_converters.h"
#include "database/lot_move.h"
#include "database/outbox_refusal.h"
#include "database/schema.h"
#include "database/service_note_copy.h"
#include "database/sql_code.h"
#include "database/sqlite.h"
#include "model/sync_results.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace veltrix::sync {

namespace {

using db::DbContext;
using db::SqlValue;
using db::UpdateKind;

const db::TableInfo& tableInfo(const QString& name) {
  for (const db::TableInfo* table : db::allTables())
    if (table->name == name) return *table;
  throw std::logic_error("no table " + name.toStdString());
}

const QString& keyColumn(const db::TableInfo& info) {
  return info.columns[std::size_t(info.primaryKey().front())].sqlName;
}

// Records of a result that name an owner the client does not hold (an
// attachment of a note, a note or task of a lot, a lot of a community),
// told in one warning per table with the first few keys.
class LeftOutRecords {
 public:
  void add(const QString& table, const QString& key) {
    Table& t = tables_[table];
    if (++t.count <= kKeysNamed) t.keys << key;
  }
  void report() const {
    for (const auto& [table, t] : tables_)
      qCWarning(logSync).noquote() << t.count << table << "records of the sync left out, their owner is not stored:"
                                   << t.keys.join(QStringLiteral(", ")) +
                                          (t.count > t.keys.size() ? QStringLiteral(", ...") : QString());
  }

 private:
  static constexpr qsizetype kKeysNamed = 10;
  struct Table {
    qsizetype count = 0;
    QStringList keys;
  };
  std::map<QString, Table> tables_;
};

bool isForeignKeyRefusal(const db::SqliteError& error) { return error.extendedCode() == SQLITE_CONSTRAINT_FOREIGNKEY; }

// Writes one record of a result unless its foreign key refuses it. Such a
// record would fail its whole result at every attempt, and no later change
// would arrive. Its owner is one the service does not give this user, or
// one it deleted, so no page could show the record: it is left out, and a
// stored row of its key stays as it was (the refused statement changed
// nothing). Keeping it for an owner that may come later would need a table
// of its own, and with it a new database file and a full sync for everyone.
template <typename Table, typename Write>
void writeUnlessOwnerMissing(const Table& table, const typename Table::Companion& row, LeftOutRecords& leftOut,
                             Write&& write) {
  try {
    write();
  } catch (const db::SqliteError& error) {
    if (!isForeignKeyRefusal(error)) throw;
    const QString& key = keyColumn(table.info());
    const db::ColumnMap columns = row.toColumns();
    const auto it = std::find_if(columns.begin(), columns.end(), [&key](const auto& c) { return c.first == key; });
    leftOut.add(table.actualTableName(), it == columns.end() ? QString() : db::describeSqlValue(it->second));
  }
}

// Every record of a list, converted and written in one step. The step only
// points to the list: a copy would hold references to the records, and
// whichever thread let go of the last one would free hundreds of thousands
// of them, the UI thread included.
template <typename Table, typename Record>
void addRows(db::Batch& batch, const Table& table, const wire::List<Record>& list, bool upsert) {
  if (list.empty()) return;
  batch.add([table, records = &list, upsert](DbContext& c) {
    LeftOutRecords leftOut;
    for (const Record& record : *records) {
      const auto row = api::toCompanion(record);
      writeUnlessOwnerMissing(table, row, leftOut, [&] {
        if (upsert) table.insertOnConflictUpdateIn(c, row);
        else table.insertIn(c, row);
      });
    }
    leftOut.report();
  });
}

// A lot may come back under a new external id for the community and
// identifier of a stored lot (the service merged two lots). The upsert moves
// the stored row to the new id; its tasks and notes must move with it, or
// their foreign keys refuse the change and every later sync fails on this
// result. Returns whether children were moved (their keys then wait for
// settleMovedLot).
bool moveChildrenOfRekeyedLot(DbContext& c, const db::JobSiteCompanion& row, db::MovedLotFiles& files) {
  const std::optional<QString> storedId = db::lotReplacedBy(c, row);
  if (!storedId) return false;
  db::moveLotChildren(c, *storedId, *row.jobSiteIdExternal, files);
  return true;
}

void addLotUpserts(db::Batch& batch, const db::AppDb& db, const wire::List<JobSite>& lots, AfterCommit& afterCommit) {
  if (lots.empty()) return;
  auto files = std::make_shared<db::MovedLotFiles>();
  batch.add([table = db.jobSite(), records = &lots, files](DbContext& c) {
    // A lot with the community and identifier of a stored one replaces it,
    // its external id included.
    const std::vector<QStringList> targets{{QStringLiteral("community_id"), QStringLiteral("identifier")},
                                           {QStringLiteral("job_site_id_external")}};
    LeftOutRecords leftOut;
    for (const JobSite& lot : *records) {
      const auto row = api::toCompanion(lot);
      const bool moved = moveChildrenOfRekeyedLot(c, row, *files);
      writeUnlessOwnerMissing(table, row, leftOut, [&] { table.upsertIn(c, row, targets); });
      if (moved) db::settleMovedLot(c);
    }
    leftOut.report();
  });
  // Until the rows name the new ids for good, the old names are the ones in use.
  afterCommit.push_back([files] { files->removeOldNames(); });
}

// What an edit writes of a note with an unsent edit (queued or refused),
// before the result's notes are written: the user's text and e-mail choice
// stay until the edit is sent or discarded, and the service's become the
// ones a discard brings back.
const QString kUnsentNoteTexts = QStringLiteral("temp.unsent_note_texts");

void addNoteUpserts(db::Batch& batch, const db::AppDb& db, const wire::List<JobSiteNote>& notes) {
  if (notes.empty()) return;
  batch.add([](DbContext& c) {
    c.connection().exec(QStringLiteral("DROP TABLE IF EXISTS ") + kUnsentNoteTexts);
    c.connection().exec(QStringLiteral("CREATE TABLE %1 AS SELECT %2 FROM main.JobSiteNote WHERE "
                                       "job_site_note_id_external IN (%3)")
                            .arg(kUnsentNoteTexts, db::keptNoteColumns(),
                                 db::unsentItemsSql(QStringLiteral("entity_id"), QStringLiteral("outgoing_type = 3"))));
  });
  addRows(batch, db.jobSiteNote(), notes, true);
  batch.add([](DbContext& c) {
    db::keepUnsentNoteTexts(c, kUnsentNoteTexts, true);
    c.connection().exec(QStringLiteral("DROP TABLE ") + kUnsentNoteTexts);
  });
}

// Where the deletions of one entity kind go.
struct DeletionTarget {
  const db::TableBase* table = nullptr;  // none: the kind is not deleted
  const char* keyColumn = nullptr;
  bool byText = false;
};

DeletionTarget deletionTarget(const db::AppDb& db, EntityType type) {
  switch (type) {
    case EntityType::market:
      return {&db.market(), "market_id", false};
    case EntityType::division:
      return {&db.division(), "division_id", false};
    case EntityType::account:
      return {&db.account(), "account_id", false};
    case EntityType::community:
      return {&db.community(), "community_id", false};
    case EntityType::communityAssignment:
      return {&db.communityAssignment(), "community_assignment_id", false};
    case EntityType::communityAccount:
      return {&db.communityAccount(), "community_account_id", false};
    case EntityType::communityAlias:
      return {&db.communityAlias(), "community_alias_id", false};
    case EntityType::jobSite:
      return {&db.jobSite(), "job_site_id_external", true};
    case EntityType::user:
      return {&db.user(), "user_id", false};
    case EntityType::userMarket:
      return {&db.userMarket(), "user_market_id", false};
    case EntityType::userDivision:
      return {&db.userDivision(), "user_division_id", false};
    case EntityType::divisionMarket:
      return {&db.divisionMarket(), "division_market_id", false};
    case EntityType::divisionAccountConfig:
      return {&db.divisionAccountConfig(), "division_account_config_id", false};
    case EntityType::team:
      return {&db.team(), "team_id", false};
    case EntityType::teamUser:
      return {&db.teamUser(), "team_user_id", false};
    case EntityType::accountMaster:
      return {&db.accountMaster(), "account_master_id", false};
    case EntityType::jobSiteTask:
      return {&db.jobSiteTask(), "job_site_task_id", false};
    case EntityType::jobSiteNote:
      return {&db.jobSiteNote(), "job_site_note_id_external", true};
    case EntityType::jobSiteNoteAttachment:
      return {&db.jobSiteNoteAttachment(), "job_site_note_attachment_id_external", true};
    case EntityType::workorder:
    case EntityType::undefined:
      break;
  }
  return {};
}

// One typed delete per slice of ids: SQLite takes a bounded number of
// parameters per statement.
void addDeletes(db::Batch& batch, const DeletionTarget& target, const std::vector<SqlValue>& ids) {
  const QString table = target.table->actualTableName();
  for (std::vector<SqlValue>& slice : slices(ids)) {
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3)")
                            .arg(table, QLatin1String(target.keyColumn), db::numberedParameters(1, int(slice.size())));
    batch.customStatement(sql, std::move(slice), {{table, UpdateKind::Delete}});
  }
}

constexpr int kEntityKinds = 21;  // undefined (-1) and the twenty kinds

// While off, a deleted attachment row is not logged for its files' removal.
const QString kRemovedAttachmentLogOff = QStringLiteral(
    "INSERT INTO DbSetting (name, value) VALUES('enable_removed_attachment_trigger', 'false') "
    "ON CONFLICT(name) DO UPDATE SET value = 'false' WHERE name = 'enable_removed_attachment_trigger'");
const QString kRemovedAttachmentLogOn =
    QStringLiteral("UPDATE DbSetting SET value = 'true' WHERE name = 'enable_removed_attachment_trigger'");

// Codes written as literals in the statements below.
static_assert(db::sqlCode(SyncStatus::synced) == 1);
static_assert(db::sqlCode(db::OutgoingItemStatus::pending) == 0);
static_assert(db::sqlCode(db::NoteSendStatus::failure) == 2);

// Rows made here that the service has not confirmed: lots whose creation it
// has not acknowledged (queued or given up), notes that queued or given-up
// changes stand for (a refused edit is not written over until the user sends
// it again or discards it) or that were given up and show as not sent, and
// every attachment of
// those notes. An initial result replaces everything else; these are set
// aside before and laid back after, so the pages keep showing them and the
// outbox finds them when it sends them. Parents come before their children.
struct KeptRows {
  const char* table;
  QString which;     // the rows set aside
  const char* fits;  // a laid-back row needs its parent
  // A set-aside note or attachment replaces the service's row of its key
  // (the local edit is the newer one until it is sent); a lot the service
  // already has is the service's.
  bool localWins;
};

// A note's id among the group keys of the unsent items (outbox_refusal.h).
const QString kNoteWithUnsentItems =
    QStringLiteral("job_site_note_id_external IN (%1)")
        .arg(db::unsentItemsSql(QStringLiteral("group_key"), QStringLiteral("group_key IS NOT NULL")));

const KeptRows kKeptRows[] = {
    {"JobSite", QStringLiteral("sync_status <> 1"), "community_id IN (SELECT community_id FROM main.Community)", false},
    {"JobSiteNote",
     kNoteWithUnsentItems +
         QStringLiteral(" OR (send_status = 2 AND sync_status <> 1)"
                        " OR job_site_id_external IN (SELECT job_site_id_external FROM temp.kept_JobSite)"),
     "job_site_id_external IN (SELECT job_site_id_external FROM main.JobSite)", true},
    {"JobSiteNoteAttachment",
     QStringLiteral("job_site_note_id_external IN (SELECT job_site_note_id_external FROM temp.kept_JobSiteNote)"),
     "job_site_note_id_external IN (SELECT job_site_note_id_external FROM main.JobSiteNote)", true},
};

QString keptTable(const char* table) { return QStringLiteral("temp.kept_") + QLatin1String(table); }
QString keptTable(const KeptRows& kept) { return keptTable(kept.table); }

// "INSERT ... SELECT" of the set-aside rows that still fit; on a key the
// service also sent, the local row either replaces its columns or is left out.
QString layBackStatement(const KeptRows& kept) {
  const QString table = QLatin1String(kept.table);
  const QString select = QStringLiteral(" SELECT * FROM %1 WHERE %2").arg(keptTable(kept), QLatin1String(kept.fits));
  if (!kept.localWins) return QStringLiteral("INSERT OR IGNORE INTO main.") + table + select;
  const db::TableInfo& info = tableInfo(table);
  QStringList assignments;
  for (const db::ColumnInfo& column : info.columns)
    assignments << column.sqlName + QStringLiteral(" = excluded.") + column.sqlName;
  return QStringLiteral("INSERT INTO main.") + table + select + QStringLiteral(" ON CONFLICT(") + keyColumn(info) +
         QStringLiteral(") DO UPDATE SET ") + assignments.join(QStringLiteral(", "));
}

void setAsideKeptRows(DbContext& c) {
  for (const KeptRows& kept : kKeptRows) {
    c.connection().exec(QStringLiteral("DROP TABLE IF EXISTS ") + keptTable(kept));
    c.connection().exec(QStringLiteral("CREATE TEMP TABLE kept_%1 AS SELECT * FROM main.%1 WHERE %2")
                            .arg(QLatin1String(kept.table), kept.which));
  }
}

// A lot made here that the service refused for its community and identifier
// may come back in the result as the service's own lot under another id: its
// set-aside notes and attachments, their photo files and its queued changes
// move to that lot before they are laid back, as in a delta, and the lot
// itself is the service's.
void moveKeptLotsTakenByTheService(DbContext& c, db::MovedLotFiles& files) {
  std::vector<std::pair<QString, QString>> moves;
  c.forEachRow(QStringLiteral("SELECT kept.job_site_id_external, stored.job_site_id_external FROM temp.kept_JobSite "
                              "kept JOIN main.JobSite stored ON stored.community_id = kept.community_id AND "
                              "stored.identifier = kept.identifier AND "
                              "stored.job_site_id_external <> kept.job_site_id_external"),
               {}, [&moves](const db::ResultRow& r) { moves.emplace_back(r.textAt(0), r.textAt(1)); });
  const db::LotChildTables setAside{QString(), keptTable("JobSiteNote"), keptTable("JobSiteNoteAttachment")};
  for (const auto& [keptId, serviceId] : moves) {
    db::moveLotChildren(c, keptId, serviceId, files, setAside);
    c.execute(QStringLiteral("DELETE FROM %1 WHERE job_site_id_external = ?1").arg(keptTable("JobSite")),
              {SqlValue(keptId)});
  }
  if (!moves.empty()) {
    db::settleMovedLot(c);
    db::forgetStaleOutboxRefusals(c);
  }
}

void layBackKeptRows(DbContext& c, db::MovedLotFiles& files) {
  moveKeptLotsTakenByTheService(c, files);
  // The user's unsent note edits are laid back below; what the service
  // sent of those notes is kept for a discard.
  db::keepUnsentNoteTexts(c, keptTable("JobSiteNote"), false);
  for (const KeptRows& kept : kKeptRows) {
    const QString table = QLatin1String(kept.table);
    c.execute(layBackStatement(kept), {}, {{table, UpdateKind::Insert}});
    const QString& key = keyColumn(tableInfo(table));
    c.forEachRow(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 NOT IN (SELECT %2 FROM main.%3)")
                     .arg(keptTable(kept), key, table),
                 {}, [&table](const db::ResultRow& r) {
                   // The parent went at the service (a community no longer
                   // the user's, a lot deleted there): nothing to send it to.
                   if (r.intAt(0) > 0)
                     qCWarning(logSync) << r.intAt(0) << "unsent" << table << "rows lost their parent";
                 });
  }
  for (const KeptRows& kept : kKeptRows) c.connection().exec(QStringLiteral("DROP TABLE ") + keptTable(kept));
}

}  // namespace

void addDeletedRows(db::Batch& batch, const db::AppDb& db, const SyncResults& result) {
  std::array<std::vector<SqlValue>, kEntityKinds> byInt;
  std::array<std::vector<SqlValue>, kEntityKinds> byText;
  for (const DeletedRow& row : result.deletedRows()) {
    const int kind = int(row.entityType()) + 1;
    if (kind < 0 || kind >= kEntityKinds) continue;
    if (const auto& external = row.entityIdExternal()) byText[std::size_t(kind)].emplace_back(*external);
    else byInt[std::size_t(kind)].emplace_back(std::int64_t(row.entityId()));
  }
  // Kinds named by integer first, then those named by text, each in code order.
  for (bool text : {false, true}) {
    const auto& lists = text ? byText : byInt;
    for (int kind = 0; kind < kEntityKinds; ++kind) {
      const auto& ids = lists[std::size_t(kind)];
      if (ids.empty()) continue;
      const DeletionTarget target = deletionTarget(db, EntityType(kind - 1));
      if (!target.table || target.byText != text) continue;
      addDeletes(batch, target, ids);
    }
  }
}

void leaveOutRowsWithoutOwner(DbContext& c) {
  if (db::deferredKeysOwed(c) == 0) return;
  std::vector<std::pair<QString, std::int64_t>> refused;
  c.forEachRow(QStringLiteral("PRAGMA foreign_key_check"), {},
               [&refused](const db::ResultRow& r) { refused.emplace_back(r.textAt(0), r.intAt(1)); });
  // No file was ever kept for these rows: none is logged as removed.
  c.execute(kRemovedAttachmentLogOff);
  LeftOutRecords leftOut;
  for (const auto& refusal : refused) {
    const QString& table = refusal.first;
    const std::vector<SqlValue> rowid{SqlValue(refusal.second)};
    // Gone already when it went with its owner, itself left out.
    c.forEachRow(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1").arg(keyColumn(tableInfo(table)), table), rowid,
                 [&](const db::ResultRow& r) { leftOut.add(table, db::describeSqlValue(r.value(0))); });
    c.execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(table), rowid, {{table, UpdateKind::Delete}});
  }
  leftOut.report();
  c.execute(kRemovedAttachmentLogOn);
}

void addInitialClearing(db::Batch& batch, const db::AppDb& db) {
  batch.add(&setAsideKeptRows);
  // Replacing everything removes no attachment: its files stay usable.
  batch.customStatement(kRemovedAttachmentLogOff);
  // Every table but the outbox, the removed-attachment log and the database
  // settings; children before their parents, so a cascading delete finds no
  // child rows, where it would otherwise search the child table once per parent.
  std::vector<QString> emptied;
  for (const db::TableInfo* table : db::allTables()) {
    const QString& name = table->name;
    if (name.compare(QLatin1String("OutgoingItem"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("RemovedAttachment"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("DbSetting"), Qt::CaseInsensitive) == 0)
      continue;
    emptied.push_back(name);
  }
  std::stable_partition(emptied.begin(), emptied.end(), [](const QString& name) {
    return name == QLatin1String("JobSiteTask") || name == QLatin1String("JobSiteNoteAttachment");
  });
  for (const QString& name : emptied) {
    // Watchers of an emptied table hear of it, so no page keeps showing its rows.
    batch.customStatement(QStringLiteral("DELETE FROM ") + name, {}, {{name, UpdateKind::Delete}});
  }
  batch.customStatement(kRemovedAttachmentLogOn);
}

void addKeptLocalRows(db::Batch& batch, AfterCommit& afterCommit) {
  auto files = std::make_shared<db::MovedLotFiles>();
  batch.add([files](DbContext& c) { layBackKeptRows(c, *files); });
  // Until the rows name the new ids for good, the old names are the ones in use.
  afterCommit.push_back([files] { files->removeOldNames(); });
}

void addInitialSteps(db::Batch& batch, const db::AppDb& db, const SyncResults& result, AfterCommit& afterCommit) {
  addInitialClearing(batch, db);
  forEachStoredList(db, [&batch, &result](const char*, auto member, const auto& table) {
    addRows(batch, table, (result.*member)(), false);
  });
  addKeptLocalRows(batch, afterCommit);
}

void addDeltaSteps(db::Batch& batch, const db::AppDb& db, const SyncResults& result, AfterCommit& afterCommit) {
  addDeletedRows(batch, db, result);
  addRows(batch, db.market(), result.markets(), true);
  addRows(batch, db.division(), result.divisions(), true);
  addRows(batch, db.divisionAccountConfig(), result.divisionAccountConfigs(), true);
  addRows(batch, db.divisionMarket(), result.divisionMarkets(), true);
  addRows(batch, db.account(), result.accounts(), true);
  addRows(batch, db.community(), result.communities(), true);
  addRows(batch, db.communityAlias(), result.communityAliases(), true);
  addRows(batch, db.communityAccount(), result.communityAccounts(), true);
  addRows(batch, db.communityAssignment(), result.communityAssignments(), true);
  addLotUpserts(batch, db, result.jobSites(), afterCommit);
  addRows(batch, db.jobSiteTask(), result.jobSiteTasks(), true);
  addNoteUpserts(batch, db, result.jobSiteNotes());
  addRows(batch, db.jobSiteNoteAttachment(), result.jobSiteNoteAttachments(), true);
  addRows(batch, db.user(), result.users(), true);
  addRows(batch, db.userDivision(), result.userDivisions(), true);
  addRows(batch, db.userMarket(), result.userMarkets(), true);
  addRows(batch, db.team(), result.teams(), true);
  addRows(batch, db.teamUser(), result.teamUsers(), true);
  addRows(batch, db.accountMaster(), result.accountMasters(), true);
  addDeletedRows(batch, db, result);
}

}  // namespace veltrix::sync
