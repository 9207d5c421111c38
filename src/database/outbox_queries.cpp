// Outbox queries: claiming the next items of a priority band, the pending
// items the lot views lay over their rows, cancelling and rewriting queued
// note and photo items, and the upload counts.

#include "database/app_db_support.h"
#include "database/enum_converters.h"

namespace veltrix::db {

namespace {

// Codes written as literals in the statements below.
static_assert(sqlCode(OutgoingItemStatus::pending) == 0);
static_assert(sqlCode(OutgoingItemStatus::canceled) == 3);
static_assert(sqlCode(OutgoingType::jobSiteNoteCreate) == 2);
static_assert(sqlCode(OutgoingType::jobSiteNoteUpdate) == 3);
static_assert(sqlCode(OutgoingType::jobSiteNoteAttachmentUpload) == 5);
static_assert(sqlCode(OutgoingType::jobSiteCreate) == 0);
static_assert(sqlCode(OutgoingItemStatus::failed) == 2);
static_assert(sqlCode(SyncStatus::synced) == 1);
static_assert(sqlCode(EntityType::jobSite) == 7);

RowMapping<PendingOutgoingItem> pendingItemMapping() {
  return readColumns<PendingOutgoingItem>([](ColumnReader& r) {
    PendingOutgoingItem item;
    item.itemId = r.get<col::Int>("item_id");
    item.outgoingType = r.get<col::Index<OutgoingType>>("outgoing_type");
    item.entityId = r.get<col::OptText>("entity_id");
    item.data = r.get<col::Text>("data");
    return item;
  });
}

// An item behind a change of its note that the service refused, the note's
// creation or an edit: the photos and later changes of that note wait for
// it, sent again or discarded (a photo sent without the change that
// declared it is refused: "Attachment not found."). A refused upload or
// deletion holds nothing back: no later change needs it at the service.
const QString kHeldByGivenUpNoteChange = QStringLiteral(R"((OutgoingItem.group_key IS NOT NULL AND EXISTS (
      SELECT 1 FROM OutgoingItem AS gu
      WHERE gu.group_key = OutgoingItem.group_key AND gu.status = 2 AND gu.outgoing_type IN (2, 3)
        AND gu.item_id < OutgoingItem.item_id)))");

// An item of a lot the service does not have (its own entity, or the lot of
// the note it is grouped under) whose creation was given up, or with
// `orQueuedBefore` is queued before it: the service would refuse a note or
// an edit of a lot it does not have. The lot is looked up first: most are
// the service's, and their items need not look at the outbox at all. No
// list of lots is built per item: such a list is a table of its own, made
// and freed for every item a claim passes over.
QString lotCreationHolds(bool orQueuedBefore) {
  return QStringLiteral(R"(EXISTS (
      SELECT 1 FROM JobSite AS lot
      WHERE lot.job_site_id_external = CASE WHEN OutgoingItem.entity_type = 7 THEN OutgoingItem.entity_id ELSE (
          SELECT job_site_id_external FROM JobSiteNote WHERE job_site_note_id_external = OutgoingItem.group_key) END
        AND lot.sync_status <> 1
        AND EXISTS (
          SELECT 1 FROM OutgoingItem AS lc
          WHERE lc.entity_id = lot.job_site_id_external AND lc.outgoing_type = 0 AND lc.status IN (0, 2)
            AND (lc.status = 2%1))))")
      .arg(orQueuedBefore ? QStringLiteral(" OR lc.item_id < OutgoingItem.item_id") : QString());
}

}  // namespace

// An item is claimable when it is pending, unlocked or its lock expired, in
// the band, past its retry cutoff, and no older pending item holds its group
// or its entity: items of one group or entity go out in queue order. Nor
// while a change it depends on was given up: a refused creation or edit of
// its note, or the refused creation of its lot; nor while its lot's creation
// is queued before it.
// Sent items stay in the table for good, so every lookup here goes through
// a partial index over the pending or the given-up items: a claim costs the
// same over any history.
// Equal items go oldest first: without the explicit last key the order of
// equals would follow whichever index the planner picks.
Query<OutgoingItemData> AppDb::getNextOutgoingItems(std::int64_t minPriority, std::int64_t maxPriority,
                                                    std::int64_t limit) const {
  static const QString sql = QStringLiteral(R"(
UPDATE OutgoingItem
SET lock_time = CAST(strftime('%s', 'now') AS int),
    lock_expires_time = CAST(strftime('%s', 'now') AS int) + lock_expires_secs
WHERE item_id IN (
  SELECT item_id FROM OutgoingItem
  WHERE (lock_time IS NULL OR lock_expires_time <= CAST(strftime('%s', 'now') AS int))
    AND status = 0
    AND priority >= ?1 AND priority <= ?2
    AND (expires_retry_cutoff IS NULL OR expires_retry_cutoff <= CAST(strftime('%s', 'now') AS int))
    AND (group_key IS NULL OR NOT EXISTS (
      SELECT 1 FROM OutgoingItem AS oi
      WHERE oi.item_id < OutgoingItem.item_id AND oi.group_key = OutgoingItem.group_key AND oi.status = 0))
    AND (outgoing_type IS NULL OR NOT EXISTS (
      SELECT 1 FROM OutgoingItem AS oi
      WHERE oi.item_id < OutgoingItem.item_id AND oi.entity_type = OutgoingItem.entity_type
        AND oi.entity_id = OutgoingItem.entity_id AND oi.status = 0))
    AND NOT %1
    AND NOT %2
  ORDER BY priority DESC, failure_count ASC, item_id ASC
  LIMIT ?3)
RETURNING *)")
                                 .arg(kHeldByGivenUpNoteChange, lotCreationHolds(true));
  // The lock need not survive a power cut: the outbox releases every claim of
  // an earlier run when the program starts. Waiting for the disk was most of
  // a claim's time, and the pass waits for its claims.
  Query<OutgoingItemData>::Runner claim = [args = std::vector<SqlValue>{minPriority, maxPriority, limit},
                                           mapping = outgoingItem_.mapping()](DbContext& c) {
    const UnsyncedCommits lockOnly(c.connection());
    return selectRows<OutgoingItemData>(c, sql, args, mapping);
  };
  return Query<OutgoingItemData>(
      self(), {QStringLiteral("OutgoingItem"), QStringLiteral("JobSite"), QStringLiteral("JobSiteNote")},
      std::move(claim), {kOutboxUpdate});
}

Query<PendingOutgoingItem> AppDb::getPendingOutgoingItems(OutgoingType type) const {
  return Query<PendingOutgoingItem>::fromSql(self(), QStringLiteral(R"(
SELECT item_id, outgoing_type, entity_id, data
FROM OutgoingItem
WHERE outgoing_type = ?1 AND status = 0
ORDER BY item_id)"),
                                             {positionOf(type)}, {QStringLiteral("OutgoingItem")},
                                             pendingItemMapping());
}

Query<PendingOutgoingItem> AppDb::getPendingOutgoingItemsForId(OutgoingType type, QString entityId) const {
  return Query<PendingOutgoingItem>::fromSql(self(), QStringLiteral(R"(
SELECT item_id, outgoing_type, entity_id, data
FROM OutgoingItem
WHERE outgoing_type = ?1 AND status = 0 AND entity_id = ?2
ORDER BY item_id)"),
                                             {positionOf(type), entityId}, {QStringLiteral("OutgoingItem")},
                                             pendingItemMapping());
}

Command AppDb::cancelAttachmentUploads(QString groupKey) const {
  return Command::fromSql(self(), QStringLiteral(R"(
UPDATE OutgoingItem SET status = 3
WHERE group_key = ?1 AND status = 0 AND outgoing_type = 5)"),
                          {groupKey}, {kOutboxUpdate});
}

Command AppDb::cancelUnsyncedNoteUpdate(QString groupKey) const {
  return Command::fromSql(self(), QStringLiteral(R"(
UPDATE OutgoingItem SET status = 3
WHERE group_key = ?1 AND status = 0 AND outgoing_type = 3)"),
                          {groupKey}, {kOutboxUpdate});
}

Command AppDb::tryUpdateUnsyncedCreateNote(QString data, QString groupKey) const {
  return Command::fromSql(self(), QStringLiteral(R"(
UPDATE OutgoingItem SET data = ?1
WHERE group_key = ?2
  AND (lock_time IS NULL OR lock_expires_time <= CAST(strftime('%s', 'now') AS int))
  AND status = 0 AND outgoing_type = 2)"),
                          {data, groupKey}, {kOutboxUpdate});
}

Command AppDb::resetPendingUploadRetryDelay() const {
  return Command::fromSql(self(), QStringLiteral(R"(
UPDATE OutgoingItem SET expires_retry_cutoff = CAST(strftime('%s', 'now') AS int)
WHERE status = 0 AND outgoing_type = 5)"),
                          {}, {kOutboxUpdate});
}

Query<UploadCountResults> AppDb::getUploadCounts() const {
  auto mapping = readColumns<UploadCountResults>([](ColumnReader& r) {
    UploadCountResults counts;
    counts.countRetry = r.get<col::Int>("count_retry");
    counts.countQueued = r.get<col::Int>("count_queued");
    r.get<col::Int>("count_total");
    counts.countHeld = r.get<col::Int>("count_held");
    counts.countNotSent = r.get<col::Int>("count_not_sent");
    return counts;
  });
  // Uploads held back by a given-up change of their note or lot are counted
  // apart: none of them is being sent or waits for a retry time.
  static const QString sql = QStringLiteral(R"(
SELECT count_retry, count_total - count_retry - count_held AS count_queued, count_total, count_held,
       (SELECT COUNT(*) FROM OutgoingItem AS refused
        WHERE refused.status = 2 AND refused.outgoing_type = 5 AND EXISTS (
          SELECT 1 FROM JobSiteNoteAttachment AS a
          WHERE a.job_site_note_attachment_id_external = refused.entity_id)) AS count_not_sent
FROM (
  SELECT COALESCE(SUM(CASE WHEN NOT held AND expires_retry_cutoff > CAST(strftime('%s', 'now') AS INT) THEN 1
                      ELSE 0 END), 0) AS count_retry,
         COALESCE(SUM(held), 0) AS count_held,
         COUNT(*) AS count_total
  FROM (SELECT expires_retry_cutoff, (%1 OR %2) AS held FROM OutgoingItem WHERE status = 0 AND outgoing_type = 5)))")
                                 .arg(kHeldByGivenUpNoteChange, lotCreationHolds(false));
  return Query<UploadCountResults>::fromSql(self(), sql, {},
                                            {QStringLiteral("OutgoingItem"), QStringLiteral("JobSite"),
                                             QStringLiteral("JobSiteNote"), QStringLiteral("JobSiteNoteAttachment")},
                                            mapping);
}

}  // namespace veltrix::db
