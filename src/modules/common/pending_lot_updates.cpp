#include "modules/common/pending_lot_updates.h"

#include <QLoggingCategory>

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
    } catch (const std::exception& error) {
      qCWarning(logPages) << "Unreadable queued lot update skipped, item" << item.itemId << error.what();
      continue;
    }
    if (!update) continue;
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

QCoro::Task<std::optional<JobSiteUpdate>> readPendingUpdate(db::AppDb& db, QString lotId) {
  auto reading = db.getPendingOutgoingItemsForId(db::OutgoingType::jobSiteUpdate, lotId).get();
  const std::vector<db::PendingOutgoingItem> items = co_await std::move(reading);
  co_return mergedPendingUpdate(items, lotId);
}

}  // namespace veltrix
