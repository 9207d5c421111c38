#include "database/service_note_copy.h"

#include "database/enum_converters.h"
#include "database/outbox_refusal.h"
#include "database/sql_code.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace veltrix::db {

namespace {

// The note's own columns an edit writes, each kept under its name. The
// text's name is the one earlier versions kept it under.
struct KeptColumn {
  const char* column;
  const char* prefix;
};
constexpr KeptColumn kKeptColumns[] = {
    {"content", "note_service_text:"},
    {"is_email_note", "note_service_email:"},
};
// The photos the service had: their ids with the state of their files here.
const QString kKeptPhotos = QStringLiteral("note_service_photos:");

const TableUpdate kKeptWrite{QStringLiteral("DbSetting"), UpdateKind::Update};
const TableUpdate kServiceNoteWrite{QStringLiteral("JobSiteNote"), UpdateKind::Update};
const TableUpdate kPhotoWrite{QStringLiteral("JobSiteNoteAttachment"), UpdateKind::Update};
const TableUpdate kPhotoRemoval{QStringLiteral("JobSiteNoteAttachment"), UpdateKind::Delete};
const TableUpdate kQueueWrite{QStringLiteral("OutgoingItem"), UpdateKind::Update};

static_assert(sqlCode(OutgoingType::jobSiteNoteUpdate) == 3);
static_assert(sqlCode(OutgoingType::jobSiteNoteAttachmentUpload) == 5);
static_assert(sqlCode(OutgoingItemStatus::pending) == 0);
static_assert(sqlCode(OutgoingItemStatus::failed) == 2);
static_assert(sqlCode(OutgoingItemStatus::canceled) == 3);
static_assert(sqlCode(AttachmentStatus::deleted) == 6);
static_assert(sqlCode(SyncStatus::synced) == 1);

// A note's edit that waits or was given up: the note shown is the user's.
QString unsentEditOf(const QString& noteIdSql) {
  static_assert(sqlCode(EntityType::jobSiteNote) == 18);
  return QStringLiteral("EXISTS (%1)")
      .arg(unsentItemsSql(QStringLiteral("1"),
                          QStringLiteral("outgoing_type = 3 AND entity_type = 18 AND entity_id = %1").arg(noteIdSql)));
}

std::vector<QString> keptPrefixes() {
  std::vector<QString> prefixes{kKeptPhotos};
  for (const KeptColumn& kept : kKeptColumns) prefixes.push_back(QLatin1String(kept.prefix));
  return prefixes;
}

// The photos the service had, by id, as kept; none when no edit kept them.
std::optional<nlohmann::json> keptPhotos(DbContext& c, const QString& noteId) {
  std::optional<nlohmann::json> photos;
  c.forEachRow(QStringLiteral("SELECT value FROM DbSetting WHERE name = ?1"), {kKeptPhotos + noteId},
               [&photos](const ResultRow& r) {
                 auto json = nlohmann::json::parse(r.textAt(0).toStdString(), nullptr, false);
                 if (json.is_object()) photos = std::move(json);
               });
  return photos;
}

// A photo the edits removed shows again as it was; an upload the removal
// canceled before the file reached the service is queued again.
void bringBackRemovedPhoto(DbContext& c, const QString& noteId, const QString& photoId, std::int64_t status) {
  const std::int64_t restored =
      c.execute(QStringLiteral("UPDATE JobSiteNoteAttachment SET attachment_status = ?1 WHERE "
                               "job_site_note_attachment_id_external = ?2 AND job_site_note_id_external = ?3 AND "
                               "attachment_status = 6"),
                {status, photoId, noteId}, {kPhotoWrite});
  if (restored == 0) return;
  c.execute(QStringLiteral("UPDATE OutgoingItem SET status = 0, lock_time = NULL, lock_expires_time = NULL WHERE "
                           "item_id = (SELECT MAX(item_id) FROM OutgoingItem WHERE outgoing_type = 5 AND "
                           "group_key = ?1 AND entity_id = ?2 AND status = 3) AND NOT EXISTS (") +
                unsentItemsSql(QStringLiteral("1"), QStringLiteral("outgoing_type = 5 AND entity_id = ?2")) +
                QStringLiteral(") AND EXISTS (SELECT 1 FROM JobSiteNoteAttachment WHERE "
                               "job_site_note_attachment_id_external = ?2 AND upload_status <> 1)"),
            {noteId, photoId}, {kQueueWrite});
}

// A photo the edits added, which the service never had, goes with what is
// queued for it; its removal is logged for the cleanup to delete its files.
void removeAddedPhoto(DbContext& c, const QString& photoId) {
  c.execute(QStringLiteral("UPDATE OutgoingItem SET status = 3 WHERE item_id IN (%1)")
                .arg(unsentItemsSql(QStringLiteral("item_id"), QStringLiteral("outgoing_type = 5 AND entity_id = ?1"))),
            {photoId}, {kQueueWrite});
  c.execute(QStringLiteral("DELETE FROM JobSiteNoteAttachment WHERE job_site_note_attachment_id_external = ?1"),
            {photoId}, {kPhotoRemoval});
}

// The photos as the service had them: removed ones back, added ones gone.
// Photos the service sent meanwhile are its own and stay.
void restorePhotos(DbContext& c, const QString& noteId, const nlohmann::json& kept) {
  for (const auto& [id, status] : kept.items()) {
    if (status.is_number_integer())
      bringBackRemovedPhoto(c, noteId, QString::fromStdString(id), status.get<std::int64_t>());
  }
  std::vector<QString> added;
  c.forEachRow(QStringLiteral("SELECT job_site_note_attachment_id_external FROM JobSiteNoteAttachment WHERE "
                              "job_site_note_id_external = ?1 AND sync_status <> 1"),
               {noteId}, [&](const ResultRow& r) {
                 const QString id = r.textAt(0);
                 if (!kept.contains(id.toStdString())) added.push_back(id);
               });
  for (const QString& id : added) removeAddedPhoto(c, id);
}

}  // namespace

void keepServiceNote(DbContext& c, const QString& noteId) {
  // Kept by the first unsent edit only: a later one finds the service's
  // note there already, and its own would be the user's.
  bool serviceHasIt = false;
  c.forEachRow(QStringLiteral("SELECT 1 FROM JobSiteNote WHERE job_site_note_id_external = ?1 AND sync_status = 1 "
                              "AND NOT ") +
                   unsentEditOf(QStringLiteral("?1")),
               {noteId}, [&serviceHasIt](const ResultRow&) { serviceHasIt = true; });
  if (!serviceHasIt) return;
  for (const KeptColumn& kept : kKeptColumns) {
    c.execute(QStringLiteral("INSERT OR REPLACE INTO DbSetting (name, value) SELECT ?1 || job_site_note_id_external, "
                             "COALESCE(%1, '') FROM JobSiteNote WHERE job_site_note_id_external = ?2")
                  .arg(QLatin1String(kept.column)),
              {QLatin1String(kept.prefix), noteId}, {kKeptWrite});
  }
  nlohmann::json photos = nlohmann::json::object();
  c.forEachRow(QStringLiteral("SELECT job_site_note_attachment_id_external, attachment_status FROM "
                              "JobSiteNoteAttachment WHERE job_site_note_id_external = ?1 AND attachment_status <> 6"),
               {noteId}, [&photos](const ResultRow& r) { photos[r.textAt(0).toStdString()] = r.intAt(1); });
  c.execute(QStringLiteral("INSERT OR REPLACE INTO DbSetting (name, value) VALUES (?1, ?2)"),
            {kKeptPhotos + noteId, QString::fromStdString(photos.dump())}, {kKeptWrite});
}

bool restoreServiceNote(DbContext& c, const QString& noteId) {
  bool kept = false;
  for (const KeptColumn& column : kKeptColumns) {
    kept = c.execute(QStringLiteral("UPDATE JobSiteNote SET %1 = (SELECT value FROM DbSetting WHERE name = ?1 || ?2) "
                                    "WHERE job_site_note_id_external = ?2 AND EXISTS (SELECT 1 FROM DbSetting WHERE "
                                    "name = ?1 || ?2)")
                         .arg(QLatin1String(column.column)),
                     {QLatin1String(column.prefix), noteId}, {kServiceNoteWrite}) > 0 ||
           kept;
  }
  if (const auto photos = keptPhotos(c, noteId)) {
    restorePhotos(c, noteId, *photos);
    kept = true;
  }
  // Kept only for a note the service has: it is as the service has it again.
  if (kept) {
    c.execute(QStringLiteral("UPDATE JobSiteNote SET sync_status = 1 WHERE job_site_note_id_external = ?1"), {noteId},
              {kServiceNoteWrite});
  }
  return kept;
}

QString keptNoteColumns() {
  QStringList columns{QStringLiteral("job_site_note_id_external")};
  for (const KeptColumn& kept : kKeptColumns) columns << QLatin1String(kept.column);
  return columns.join(QStringLiteral(", "));
}

void keepUnsentNoteTexts(DbContext& c, const QString& localNotes, bool restoreLocal) {
  for (const KeptColumn& kept : kKeptColumns) {
    const QString column = QLatin1String(kept.column);
    const QString changed =
        QStringLiteral(
            "SELECT local.job_site_note_id_external AS id, local.%2 AS mine, service.%2 AS theirs FROM %1 AS local "
            "JOIN main.JobSiteNote AS service ON service.job_site_note_id_external = local.job_site_note_id_external "
            "WHERE service.%2 IS NOT local.%2 AND ")
            .arg(localNotes, column) +
        unsentEditOf(QStringLiteral("local.job_site_note_id_external"));
    c.execute(QStringLiteral("INSERT OR REPLACE INTO DbSetting (name, value) SELECT ?1 || id, COALESCE(theirs, '') "
                             "FROM (%1)")
                  .arg(changed),
              {QLatin1String(kept.prefix)}, {kKeptWrite});
    if (!restoreLocal) continue;
    c.execute(QStringLiteral("UPDATE main.JobSiteNote SET %2 = (SELECT mine FROM (%1) WHERE id = "
                             "JobSiteNote.job_site_note_id_external) WHERE job_site_note_id_external IN "
                             "(SELECT id FROM (%1))")
                  .arg(changed, column),
              {}, {kServiceNoteWrite});
  }
}

void forgetStaleServiceNotes(DbContext& c) {
  for (const QString& prefix : keptPrefixes()) {
    c.execute(QStringLiteral("DELETE FROM DbSetting WHERE substr(name, 1, ?1) = ?2 AND NOT ") +
                  unsentEditOf(QStringLiteral("substr(DbSetting.name, ?1 + 1)")),
              {std::int64_t(prefix.size()), prefix}, {kKeptWrite});
  }
}

}  // namespace veltrix::db
