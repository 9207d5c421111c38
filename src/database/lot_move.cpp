#include "database/lot_move.h"

#include "core/failure_log.h"
#include "core/logging.h"
#include "core/owner_only.h"
#include "database/app_paths.h"
#include "database/enum_converters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace veltrix::db {

namespace {

const std::string kLotKey = "job_site_id_external";
const std::string kUploadPathKey = "path";

// Gives the file its second name; true when the source is there and the
// target now names it too (made here or already).
bool linkFile(const QString& from, const QString& to) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path source = QDir::toNativeSeparators(from).toStdWString();
  const fs::path target = QDir::toNativeSeparators(to).toStdWString();
  if (!fs::exists(source, error)) return false;
  if (fs::exists(target, error)) return true;
  if (!makeOwnerOnlyFolder(QFileInfo(to).absolutePath())) return false;
  fs::create_hard_link(source, target, error);
  if (error) fs::copy_file(source, target, error);
  if (error) {
    qCWarning(logDb) << "Attachment file not moved with its lot:" << to << QString::fromStdString(error.message());
    return false;
  }
  return true;
}

// The files of a lot's attachments lie in folders named after the lot's id.
// They get a second name under the new id (a hard link: no copy, and a
// transaction that rolls back leaves the old names working).
void linkAttachmentFiles(DbContext& c, const QString& attachments, const QString& oldId, const QString& newId,
                         MovedLotFiles& files) {
  if (!AppPaths::isInitialized()) return;
  c.forEachRow(
      QStringLiteral("SELECT job_site_note_id_external, job_site_note_attachment_id_external, file_extension FROM "
                     "%1 WHERE job_site_id_external = ?1")
          .arg(attachments),
      {SqlValue(oldId)}, [&](const ResultRow& r) {
        try {
          const QString note = r.textAt(0);
          const QString attachment = r.textAt(1);
          const QString extension = r.textAt(2);
          const std::pair<QString, QString> names[] = {
              {getThumbnailPath(oldId, note, attachment), getThumbnailPath(newId, note, attachment)},
              {getImagePath(oldId, note, attachment, extension), getImagePath(newId, note, attachment, extension)},
          };
          for (const auto& [from, to] : names)
            if (linkFile(from, to)) files.oldNames.push_back(from);
        } catch (const std::exception& e) {
          // An id or extension unfit for a path never had a file.
          logFailure(logDb, "Attachment file not moved with its lot", std::current_exception());
        }
      });
}

// Pending changes of the lot, and of its notes and uploads, name the lot's id
// in their entity and payload; the service would refuse them under the old id.
void moveQueuedChanges(DbContext& c, const QString& oldId, const QString& newId) {
  const TableUpdate outbox{QStringLiteral("OutgoingItem"), UpdateKind::Update};
  c.execute(QStringLiteral("UPDATE OutgoingItem SET entity_id = ?1 WHERE status = 0 AND entity_type = ?3 AND "
                           "entity_id = ?2"),
            {SqlValue(newId), SqlValue(oldId), SqlValue(std::int64_t(EntityTypeConverter::toSql(EntityType::jobSite)))},
            {outbox});
  std::vector<std::pair<std::int64_t, QString>> rewritten;
  c.forEachRow(QStringLiteral("SELECT item_id, data FROM OutgoingItem WHERE status = 0 AND instr(data, ?1) > 0"),
               {SqlValue(oldId)}, [&](const ResultRow& r) {
                 if (auto data = payloadWithLotMoved(r.textAt(1), oldId, newId))
                   rewritten.emplace_back(r.intAt(0), *data);
               });
  for (const auto& [itemId, data] : rewritten) {
    c.execute(QStringLiteral("UPDATE OutgoingItem SET data = ?1 WHERE item_id = ?2"),
              {SqlValue(data), SqlValue(itemId)}, {outbox});
  }
}

}  // namespace

int deferredKeysOwed(const DbContext& c) {
  int current = 0;
  int highest = 0;
  sqlite3_db_status(c.connection().handle(), SQLITE_DBSTATUS_DEFERRED_FKS, &current, &highest, 0);
  return current;
}

void MovedLotFiles::removeOldNames() const {
  for (const QString& name : oldNames)
    if (QFile::exists(name) && !QFile::remove(name)) qCWarning(logDb) << "Old name of a moved photo left:" << name;
  // The old lot's folders ("attach/<lot>", "thumbs/<lot>") go once empty;
  // rmdir leaves a folder that still holds anything.
  for (const QString& name : oldNames) QDir().rmdir(QFileInfo(name).absolutePath());
}

void moveLotChildren(DbContext& c, const QString& oldId, const QString& newId, MovedLotFiles& files,
                     const LotChildTables& tables) {
  if (oldId == newId) return;
  // The children point to the new id before the lot carries it.
  c.execute(QStringLiteral("PRAGMA defer_foreign_keys = ON"));
  const std::vector<SqlValue> ids{SqlValue(newId), SqlValue(oldId)};
  const auto moveRows = [&c, &ids](const QString& table) {
    c.execute(QStringLiteral("UPDATE %1 SET job_site_id_external = ?1 WHERE job_site_id_external = ?2").arg(table), ids,
              {{table, UpdateKind::Update}});
  };
  if (!tables.tasks.isEmpty()) moveRows(tables.tasks);
  moveRows(tables.notes);
  linkAttachmentFiles(c, tables.attachments, oldId, newId, files);
  moveRows(tables.attachments);
  moveQueuedChanges(c, oldId, newId);
}

std::optional<QString> lotReplacedBy(DbContext& c, const JobSiteCompanion& row) {
  if (!row.communityId.present() || !row.identifier.present() || !row.jobSiteIdExternal.present()) return std::nullopt;
  std::optional<QString> storedId;
  c.forEachRow(QStringLiteral("SELECT job_site_id_external FROM JobSite WHERE community_id = ?1 AND identifier = ?2"),
               {SqlValue(std::int64_t(*row.communityId)), SqlValue(*row.identifier)},
               [&storedId](const ResultRow& r) { storedId = r.textAt(0); });
  if (storedId == *row.jobSiteIdExternal) return std::nullopt;
  return storedId;
}

void settleMovedLot(DbContext& c) {
  try {
    checkDeferredForeignKeys(c);
  } catch (const std::runtime_error&) {
    throw std::runtime_error("FOREIGN KEY constraint failed (a lot moved to a new id)");
  }
}

void checkDeferredForeignKeys(DbContext& c) {
  // Read before switching back: switching back forgets the keys still owed.
  if (deferredKeysOwed(c) != 0) throw std::runtime_error("FOREIGN KEY constraint failed");
  c.execute(QStringLiteral("PRAGMA defer_foreign_keys = OFF"));
}

std::optional<QString> payloadWithLotMoved(const QString& data, const QString& oldId, const QString& newId) {
  auto json = nlohmann::ordered_json::parse(data.toStdString(), nullptr, /*allow_exceptions=*/false);
  const std::string from = oldId.toStdString();
  const std::string to = newId.toStdString();
  bool changed = false;
  if (json.is_array()) {
    for (std::size_t i = 0; i + 1 < json.size(); i += 2) {
      if (json[i] == kLotKey && json[i + 1] == from) {
        json[i + 1] = to;
        changed = true;
      }
    }
  } else if (json.is_object()) {
    if (auto it = json.find(kLotKey); it != json.end() && *it == from) {
      *it = to;
      changed = true;
    }
    if (auto it = json.find(kUploadPathKey); it != json.end() && it->is_string()) {
      const std::string path = it->get<std::string>();
      for (const char separator : {'/', '\\'}) {
        if (path.rfind(from + separator, 0) == 0) {
          *it = to + path.substr(from.size());
          changed = true;
        }
      }
    }
  }
  if (!changed) return std::nullopt;
  return QString::fromStdString(json.dump());
}

}  // namespace veltrix::db
