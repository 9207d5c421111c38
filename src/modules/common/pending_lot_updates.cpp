/*
 * Turns outbox rows into the edits a view lays over a lot. Queued items are merged into one update
 * per lot, while given-up ones stay separate so that each keeps its item id and reason.
 * readLotEdits() reads both lists, picks out the lot and lays the queued update over the given-up
 * edits, so the queued value wins where both set a field. An item whose data cannot be read is
 * left out without stopping the rest.
 */
#include "modules/common/pending_lot_updates.h"

#include <QLoggingCategory>

#include "core/failure_log.h"
#include "core/logging.h"
#include "database/app_db.h"
#include "model/job_site_update_merge.h"
#include "model/serializers.h"

namespace veltrix {

std::map<QString, JobSiteUpdate> mergePendingItems(const std::vector<db::PendingOutgoingItem>& items) {
  std::map<QString, JobSiteUpdate> merged;
  for (const auto& item : items) {
    if (!item.entityId || item.entityId->isEmpty()) {
      qCWarning(logPages) << "Queued lot update without a lot id skipped, item" << item.itemId;
      continue;
    }
    std::optional<JobSiteUpdate> update;
    try {
      update = serializers().fromTextNullable<JobSiteUpdate>(item.data.toStdString());
    } catch (const std::exception&) {
      logFailure(logPages, QStringLiteral("Unreadable queued lot update skipped, item %1").arg(item.itemId),
                 std::current_exception());
      continue;
    }
    // Data that yields no update without throwing is passed over with no log line.
    if (!update) continue;
    // Later items are laid over earlier ones, so `items` must come in queue order. If the first
    // sets A=1 and B=2 and the second B=3, the lot ends with A=1 and B=3.
    auto it = merged.find(*item.entityId);
    if (it == merged.end()) merged.emplace(*item.entityId, *update);
    else it->second = copyWithSetFields(it->second, *update);
  }
  return merged;
}

std::optional<JobSiteUpdate> mergedPendingUpdate(const std::vector<db::PendingOutgoingItem>& items,
                                                 const QString& lotId) {
  auto merged = mergePendingItems(items);
  const auto it = merged.find(lotId);
  if (it == merged.end()) return std::nullopt;
  return std::move(it->second);
}

std::map<QString, std::vector<db::NotSentEdit>> notSentEditsByLot(const std::vector<db::NotSentItem>& items) {
  std::map<QString, std::vector<db::NotSentEdit>> edits;
  for (const auto& item : items) {
    // The list can hold other kinds of outgoing items, which are passed over here, as is a lot
    // update without a lot id; neither is logged.
    if (item.outgoingType != db::OutgoingType::jobSiteUpdate || !item.entityId) continue;
    try {
      if (auto update = serializers().fromTextNullable<JobSiteUpdate>(item.data.toStdString()))
        edits[*item.entityId].push_back({item.itemId, std::move(*update), item.reason.value_or(QString())});
    } catch (const std::exception&) {
      logFailure(logPages, QStringLiteral("Unreadable given-up lot update skipped, item %1").arg(item.itemId),
                 std::current_exception());
    }
  }
  return edits;
}

std::vector<db::NotSentEdit> withoutFieldsOf(const std::vector<db::NotSentEdit>& notSent, const JobSiteUpdate& update) {
  std::vector<db::NotSentEdit> left;
  for (const auto& edit : notSent) {
    // Works field by field: if an edit sets A and B and `update` sets B, the edit stays with A
    // alone under its old id and reason. An edit that set only B is dropped.
    JobSiteUpdate remaining = withoutSetFields(edit.update, update);
    if (setsAnyField(remaining)) left.push_back({edit.itemId, std::move(remaining), edit.reason});
  }
  return left;
}

LotEdits layEdits(std::vector<db::NotSentEdit> notSent, std::optional<JobSiteUpdate> pending) {
  // The list is moved into the result first, so the loop below must read `edits.notSent`; the
  // parameter no longer holds the edits.
  LotEdits edits{std::nullopt, std::move(notSent)};
  for (const auto& edit : edits.notSent)
    edits.shown = edits.shown ? copyWithSetFields(*edits.shown, edit.update) : edit.update;
  // Laid last so that queued values cover given-up ones. Without given-up edits the queued update
  // is shown as it is, and with neither `shown` stays empty.
  if (pending) edits.shown = edits.shown ? copyWithSetFields(*edits.shown, *pending) : std::move(pending);
  return edits;
}

QCoro::Task<LotEdits> readLotEdits(db::AppDb& db, QString lotId) {
  auto readingGivenUp = db.getNotSentOutgoingItems().get();
  auto reading = db.getPendingOutgoingItemsForId(db::OutgoingType::jobSiteUpdate, lotId).get();
  const std::vector<db::NotSentItem> givenUp = co_await std::move(readingGivenUp);
  const std::vector<db::PendingOutgoingItem> items = co_await std::move(reading);
  auto notSent = notSentEditsByLot(givenUp);
  const auto it = notSent.find(lotId);
  // A lot without given-up edits gets an empty list, so its result rests on the queued updates
  // alone.
  co_return layEdits(it == notSent.end() ? std::vector<db::NotSentEdit>() : std::move(it->second),
                     mergedPendingUpdate(items, lotId));
}

// The result holds given-up values as well as queued ones, since it is the laid update; the list
// of given-up edits is dropped.
QCoro::Task<std::optional<JobSiteUpdate>> readPendingUpdate(db::AppDb& db, QString lotId) {
  auto reading = readLotEdits(db, std::move(lotId));
  LotEdits edits = co_await std::move(reading);
  co_return std::move(edits.shown);
}

}  // namespace veltrix
