/*
 * Stores why an outbox item was refused as a DbSetting row keyed by the item's id, and reads it
 * back for items given up (status 2). Writing and cleanup run at once on the caller's context,
 * while the SQL builders only return text to embed in a larger statement. Reasons found under a
 * lot's id serve as a fallback and are purged by a similar rule.
 */
#include "database/outbox_refusal.h"

#include "database/app_db.h"
#include "database/app_db_support.h"
#include "database/enum_converters.h"
#include "database/service_note_copy.h"

namespace veltrix::db {

namespace {

// The item id follows in decimal. Rows already stored depend on this text: under a changed prefix
// they would be neither found nor purged.
const QString kPrefix = QStringLiteral("outbox_refusal:");
// Where earlier versions kept a refused lot creation's reason, under the lot's id.
const QString kLotPrefix = QStringLiteral("lot_send_refusal:");
const TableUpdate kSettingWrite{QStringLiteral("DbSetting"), UpdateKind::Update};

// The statements below spell these codes as literals, so a renumbered enum stops the build instead
// of selecting other items.
static_assert(sqlCode(OutgoingItemStatus::pending) == 0);
static_assert(sqlCode(OutgoingItemStatus::failed) == 2);
static_assert(sqlCode(OutgoingType::jobSiteCreate) == 0);

// The reason of the item whose id `itemIdSql` names.
QString itemRefusalSql(const QString& itemIdSql) {
  return QStringLiteral("(SELECT value FROM DbSetting WHERE name = '%1' || %2)").arg(kPrefix, itemIdSql);
}

}  // namespace

// Each branch fixes one status, so no item appears twice. The condition is pasted into both, and
// the combined rows have no set order.
QString unsentItemsSql(const QString& columns, const QString& condition) {
  return QStringLiteral(
             "SELECT %1 FROM OutgoingItem WHERE status = 0 AND (%2) UNION ALL SELECT %1 FROM OutgoingItem "
             "WHERE status = 2 AND (%2)")
      .arg(columns, condition);
}

// A second refusal of the same item replaces its earlier reason.
void writeOutboxRefusal(DbContext& c, std::int64_t itemId, const QString& reason) {
  c.execute(QStringLiteral("INSERT INTO DbSetting (name, value) VALUES (?1, ?2) "
                           "ON CONFLICT(name) DO UPDATE SET value = excluded.value"),
            {kPrefix + QString::number(itemId), reason}, {kSettingWrite});
}

// With the 15-character prefix, "outbox_refusal:42" is cut from character 16 and cast to 42. The
// cast would also read 42 from "042" or "42x", so the rebuilt name must equal the stored one or
// the row goes.
void forgetStaleOutboxRefusals(DbContext& c) {
  // Each reason's item found by its key, each lot's creation through the
  // given-up items' index: never by reading the outbox's history.
  c.execute(QStringLiteral("DELETE FROM DbSetting WHERE substr(name, 1, ?1) = ?2 AND NOT EXISTS ("
                           "SELECT 1 FROM OutgoingItem WHERE item_id = CAST(substr(DbSetting.name, ?1 + 1) AS "
                           "INTEGER) AND status = 2 AND ?2 || item_id = DbSetting.name)"),
            {std::int64_t(kPrefix.size()), kPrefix}, {kSettingWrite});
  c.execute(QStringLiteral("DELETE FROM DbSetting WHERE substr(name, 1, ?1) = ?2 AND NOT EXISTS ("
                           "SELECT 1 FROM OutgoingItem WHERE status = 2 AND outgoing_type = 0 "
                           "AND entity_id = substr(DbSetting.name, ?1 + 1))"),
            {std::int64_t(kLotPrefix.size()), kLotPrefix}, {kSettingWrite});
  forgetStaleServiceNotes(c);
}

// Null means no such item was given up, '' that one was but has no reason stored; among several
// the newest counts. Qualify columns in `entityIdSql`: a bare entity_id would bind to `refused`.
QString givenUpReasonSql(OutgoingType type, const QString& entityIdSql) {
  return QStringLiteral(
             "(SELECT COALESCE(%1, '') FROM OutgoingItem AS refused WHERE refused.outgoing_type = %2 AND "
             "refused.status = 2 AND refused.entity_id = %3 ORDER BY refused.item_id DESC LIMIT 1)")
      .arg(itemRefusalSql(QStringLiteral("refused.item_id")))
      .arg(positionOf(type))
      .arg(entityIdSql);
}

// NULLIF turns the '' of a refusal without a reason into null, so the lookup by lot id gets its
// turn.
QString lotSendRefusalSql(const QString& lotIdSql) {
  return QStringLiteral("COALESCE(NULLIF(%1, ''), (SELECT value FROM DbSetting WHERE name = '%2' || %3))")
      .arg(givenUpReasonSql(OutgoingType::jobSiteCreate, lotIdSql), kLotPrefix, lotIdSql);
}

// The lot-id fallback applies to lot creations only; `reason` stays empty when neither key has a
// row.
Query<NotSentItem> AppDb::getNotSentOutgoingItems() const {
  auto mapping = readColumns<NotSentItem>([](ColumnReader& r) {
    NotSentItem item;
    item.itemId = r.get<col::Int>("item_id");
    item.outgoingType = r.get<col::Index<OutgoingType>>("outgoing_type");
    item.entityId = r.get<col::OptText>("entity_id");
    item.groupKey = r.get<col::OptText>("group_key");
    item.data = r.get<col::Text>("data");
    item.reason = r.get<col::OptText>("reason");
    return item;
  });
  // Sorted after the given-up items are found through their index ("+"):
  // walked in key order for the sort's sake, the whole history would be read.
  return Query<NotSentItem>::fromSql(
      self(),
      QStringLiteral("SELECT item_id, outgoing_type, entity_id, group_key, data, COALESCE(%1, CASE WHEN "
                     "outgoing_type = 0 THEN (SELECT value FROM DbSetting WHERE name = '%2' || entity_id) END) "
                     "AS reason FROM OutgoingItem WHERE status = 2 ORDER BY +item_id")
          .arg(itemRefusalSql(QStringLiteral("item_id")), kLotPrefix),
      {}, {QStringLiteral("OutgoingItem"), QStringLiteral("DbSetting")}, mapping);
}

}  // namespace veltrix::db
