#include "database/schema.h"

#include "core/failure_log.h"
#include "core/logging.h"
#include "database/core_tables.h"
#include "database/db_context.h"
#include "database/org_tables.h"
#include "database/sql_code.h"
#include "database/views.h"

#include <QCryptographicHash>

namespace veltrix::db {

namespace {

SchemaEntity table(const TableInfo& info) { return {EntityKind::Table, info.name, &info, {}, {}}; }
SchemaEntity index(const char* name, const char* sql) {
  return {EntityKind::Index, QString::fromLatin1(name), nullptr, QString::fromLatin1(sql), {}};
}

const char* const kRemovedAttachmentTrigger =
    "CREATE TRIGGER trg_JobSiteNoteAttachment_delete AFTER DELETE ON JobSiteNoteAttachment WHEN (SELECT value FROM "
    "DbSetting WHERE name = 'enable_removed_attachment_trigger') = 'true' BEGIN INSERT INTO RemovedAttachment "
    "(job_site_note_attachment_id_external, job_site_note_id_external, job_site_id_external, file_extension) VALUES "
    "(OLD.job_site_note_attachment_id_external, OLD.job_site_note_id_external, OLD.job_site_id_external, "
    "OLD.file_extension);END";

SchemaEntity view(const ViewInfo& info) {
  return {EntityKind::View, info.name, nullptr, info.createStatement, info.readTables};
}

}  // namespace

std::vector<SchemaEntity> allSchemaEntities() {
  return {
      table(tables::OutgoingItem::info()),
      table(tables::Community::info()),
      table(tables::JobSite::info()),
      table(tables::JobSiteNote::info()),
      table(tables::Account::info()),
      table(tables::Market::info()),
      table(tables::CommunityAssignment::info()),
      table(tables::User::info()),
      table(tables::Team::info()),
      table(tables::TeamUser::info()),
      view(views::CommunityAssignmentUser::info()),
      table(tables::CommunityAccount::info()),
      table(tables::CommunityAlias::info()),
      table(tables::AccountMaster::info()),
      table(tables::DivisionAccountConfig::info()),
      table(tables::Division::info()),
      table(tables::DivisionMarket::info()),
      table(tables::JobSiteTask::info()),
      table(tables::UserDivision::info()),
      view(views::LotStageBuilderTotals::info()),
      table(tables::JobSiteNoteAttachment::info()),
      index("IDXU_commacct_aid_cid",
            "CREATE UNIQUE INDEX IDXU_commacct_aid_cid ON CommunityAccount (account_id, community_id)"),
      index("IDX_commass_aei_at",
            "CREATE INDEX IDX_commass_aei_at ON CommunityAssignment (assigned_entity_id, assignment_type)"),
      index("IDXU_job_site_identifier_comm",
            "CREATE UNIQUE INDEX IDXU_job_site_identifier_comm ON JobSite (community_id, identifier)"),
      index("IDXU_job_site_lotnum_comm",
            "CREATE UNIQUE INDEX IDXU_job_site_lotnum_comm ON JobSite (community_id, lot_numeric) WHERE lot_numeric "
            "IS NOT NULL AND block IS NULL"),
      index("IDXU_job_site_lotnum_block_comm",
            "CREATE UNIQUE INDEX IDXU_job_site_lotnum_block_comm ON JobSite (community_id, lot_numeric, block) WHERE "
            "lot_numeric IS NOT NULL AND block IS NOT NULL"),
      index("IDX_jobsite_aid", "CREATE INDEX IDX_jobsite_aid ON JobSite (account_id)"),
      table(tables::UserMarket::info()),
      index("IDX_teamuser_ti_ui", "CREATE INDEX IDX_teamuser_ti_ui ON TeamUser (team_id, user_id)"),
      index("IDX_job_site_note_jsie", "CREATE INDEX IDX_job_site_note_jsie ON JobSiteNote (job_site_id_external)"),
      index("IDX_job_site_note_att_jsnie",
            "CREATE INDEX IDX_job_site_note_att_jsnie ON JobSiteNoteAttachment (job_site_note_id_external)"),
      index("IDX_job_site_note_att_as",
            "CREATE INDEX IDX_job_site_note_att_as ON JobSiteNoteAttachment (attachment_status)"),
      index("IDX_job_site_note_att_ts",
            "CREATE INDEX IDX_job_site_note_att_ts ON JobSiteNoteAttachment (thumbnail_status)"),
      index("IDX_job_site_note_att_cea",
            "CREATE INDEX IDX_job_site_note_att_cea ON JobSiteNoteAttachment (cache_expires_at)"),
      table(tables::RemovedAttachment::info()),
      table(tables::DbSetting::info()),
      {EntityKind::Statement,
       QString(),
       nullptr,
       QStringLiteral("INSERT INTO DbSetting (name, value) VALUES ('enable_removed_attachment_trigger', 'true')"),
       {}},
      {EntityKind::Trigger,
       QStringLiteral("trg_JobSiteNoteAttachment_delete"),
       nullptr,
       QString::fromLatin1(kRemovedAttachmentTrigger),
       {}},
  };
}

std::vector<const TableInfo*> allTables() {
  std::vector<const TableInfo*> out;
  for (const auto& e : allSchemaEntities()) {
    if (e.kind == EntityKind::Table) out.push_back(e.table);
  }
  return out;
}

QStringList tablesBehind(const QString& name) {
  for (const ViewInfo* v : {&views::CommunityAssignmentUser::info(), &views::LotStageBuilderTotals::info()}) {
    if (v->name == name) return v->readTables;
  }
  return {name};
}

std::vector<PropagationRule> writePropagationRules() {
  const auto d = UpdateKind::Delete;
  return {
      {QStringLiteral("Community"), d, QStringLiteral("JobSite"), d},
      {QStringLiteral("JobSite"), d, QStringLiteral("JobSiteNote"), d},
      {QStringLiteral("JobSite"), d, QStringLiteral("JobSiteTask"), d},
      {QStringLiteral("JobSiteNote"), d, QStringLiteral("JobSiteNoteAttachment"), d},
      {QStringLiteral("JobSiteNoteAttachment"), d, QStringLiteral("RemovedAttachment"), UpdateKind::Insert},
  };
}

// The codes written as literals in the partial indices below.
static_assert(sqlCode(OutgoingItemStatus::pending) == 0);
static_assert(sqlCode(OutgoingItemStatus::failed) == 2);
static_assert(sqlCode(OutgoingType::jobSiteCreate) == 0);

QStringList addedIndexStatements() {
  return {
      // Deleting a lot cascades to its tasks; without this every deleted lot
      // reads the whole task table.
      QStringLiteral("CREATE INDEX IF NOT EXISTS IDX_job_site_task_jsie ON JobSiteTask (job_site_id_external)"),
      // The lot rows count each lot's live notes; over this index the count
      // never reads the notes themselves: 100,000 lots with 300,000 notes
      // count in 0.7 s against 5 to 8 s over the lot key alone.
      QStringLiteral("CREATE INDEX IF NOT EXISTS IDX_job_site_note_jsie_pd ON JobSiteNote (job_site_id_external, "
                     "is_pending_delete)"),
      // In the claim's own order (the row id last), so a claim reads only
      // the rows it takes or passes over, however many are pending: 0.01 ms
      // at 1,000 and at 10,000 pending, against 2.5 and 44 ms without it and
      // 4.4 and 66 ms over the priority alone.
      QStringLiteral("CREATE INDEX IF NOT EXISTS IDX_outgoing_item_pend_order ON OutgoingItem (priority DESC, "
                     "failure_count) WHERE status = 0"),
      QStringLiteral(
          "CREATE INDEX IF NOT EXISTS IDX_outgoing_item_pend_gk ON OutgoingItem (group_key) WHERE status = 0"),
      QStringLiteral(
          "CREATE INDEX IF NOT EXISTS IDX_outgoing_item_pend_eid_et ON OutgoingItem (entity_id, entity_type) "
          "WHERE status = 0"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS IDX_outgoing_item_pend_ot ON OutgoingItem (outgoing_type) WHERE "
                     "status = 0"),
      // The given-up items, by note and by entity: a given-up note change
      // holds back the note's later items in every claim, and the sync and
      // the pages look for given-up changes. Without them each of those
      // lookups read the whole history: 66 ms a claim at 100,000 sent items.
      QStringLiteral(
          "CREATE INDEX IF NOT EXISTS IDX_outgoing_item_gaveup_gk ON OutgoingItem (group_key) WHERE status = 2"),
      QStringLiteral(
          "CREATE INDEX IF NOT EXISTS IDX_outgoing_item_gaveup_eid ON OutgoingItem (entity_id) WHERE status = 2"),
      // The lot creations, queued or given up, that hold back the lot's
      // other items in every claim.
      QStringLiteral("CREATE INDEX IF NOT EXISTS IDX_outgoing_item_create_eid ON OutgoingItem (entity_id) WHERE "
                     "outgoing_type = 0 AND status IN (0, 2)"),
  };
}

QStringList sharedSchemaStatements() {
  QStringList statements;
  for (const auto& entity : allSchemaEntities()) {
    statements << (entity.kind == EntityKind::Table ? entity.table->createStatement() : entity.sql);
  }
  return statements;
}

QStringList schemaStatements() { return sharedSchemaStatements() + addedIndexStatements(); }

QByteArray schemaDigest() {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  for (const auto& statement : sharedSchemaStatements()) {
    hash.addData(statement.toUtf8());
    hash.addData(QByteArrayView("\n"));
  }
  return hash.result().toHex();
}

namespace {

// A file made before an index was added lacks it. The added indices only
// spare reads (a claim beside a long outbox history), so they are added at
// opening; a file that cannot take them (read-only, disk full) is read
// without them.
void addMissingIndices(DbContext& context) {
  const Connection& connection = context.connection();
  try {
    context.transaction([&connection](DbContext&) {
      for (const auto& statement : addedIndexStatements()) connection.exec(statement);
    });
  } catch (const SqliteError&) {
    logFailure(logDb, "The database's added indices could not be made", std::current_exception());
  }
}

}  // namespace

void openAppDatabase(DbContext& context) {
  const Connection& connection = context.connection();
  const int version = connection.userVersion();
  if (version == 0) {
    context.transaction([&connection](DbContext&) {
      for (const auto& statement : schemaStatements()) connection.exec(statement);
      connection.setUserVersion(kSchemaVersion);
    });
  } else if (version == kSchemaVersion) {
    addMissingIndices(context);
  } else {
    throw SqliteError(1, 1,
                      QStringLiteral("The database has schema version %1; this program knows version %2 and has no "
                                     "step from one to the other")
                          .arg(version)
                          .arg(kSchemaVersion));
  }
  connection.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
}

}  // namespace veltrix::db
