/*
 * Loads, stores and clears the task filter, supplies the dialog's database reads and adjusts the
 * chosen builders when the markets change. The store is read once, at construction; from then on
 * callers use the `saved` observable, and save and clearAll pass changes on to the store. The
 * market edits set neither observable: they return a new filter, which the caller has to set.
 */
#include "modules/tasks/task_providers.h"

#include <QLoggingCategory>

#include "core/failure_log.h"
#include "core/logging.h"
#include "core/settings_store.h"
#include "database/app_db.h"
#include "helpers/storage_extensions.h"

namespace veltrix {
namespace {

// No store, nothing stored and an unreadable text all give the empty filter, so a bad entry does
// not stop construction.
TaskFilterPrefs readSaved(SettingsStore* store) {
  if (!store) return {};
  try {
    return StorageExtensions::readTaskFilterPrefs(*store).value_or(TaskFilterPrefs{});
  } catch (const std::exception&) {
    logFailure(logPages, "The stored task filter cannot be read; the default filter is used", std::current_exception());
    return {};
  }
}

template <typename Range>
std::vector<std::int64_t> idsOf(const Range& ids) {
  return std::vector<std::int64_t>(ids.begin(), ids.end());
}

// Returns without a read when either set is empty. The references point into the caller's own
// filter, which stays in that caller's coroutine frame while it waits.
QCoro::Task<OrderedSet<std::int64_t>> relatedBuilders(db::AppDb& db, const OrderedSet<std::int64_t>& builders,
                                                      const OrderedSet<std::int64_t>& markets) {
  if (markets.empty() || builders.empty()) co_return OrderedSet<std::int64_t>{};
  auto reading = db.getAllRelatedBulderIds(idsOf(builders), idsOf(markets)).get();
  const std::vector<std::int64_t> ids = co_await std::move(reading);
  co_return OrderedSet<std::int64_t>::of(ids);
}

}  // namespace

TaskFilterProviders::TaskFilterProviders(db::AppDb& db, SettingsStore* store)
    : saved(readSaved(store)), db_(db), store_(store) {}

void TaskFilterProviders::save(TaskFilterPrefs prefs) {
  saved.set(prefs);
  if (store_) StorageExtensions::writeTaskFilterPrefs(*store_, prefs);
}

void TaskFilterProviders::clearAll() {
  saved.set(TaskFilterPrefs{});
  editable.set(TaskFilterPrefs{});
  if (store_) StorageExtensions::removeTaskFilterPrefs(*store_);
}

QCoro::Task<std::vector<QString>> TaskFilterProviders::getJobSiteTaskNames() const {
  return db_.getJobSiteTaskNames().get();
}

QCoro::Task<std::vector<db::MarketData>> TaskFilterProviders::getMarkets() const {
  return db_.getMarketsAssigned().get();
}

QCoro::Task<std::vector<db::AccountData>> TaskFilterProviders::getBuilders(std::vector<std::int64_t> marketIds) const {
  return db_.getAccountDataForMarkets(std::move(marketIds)).get();
}

db::Query<db::MarketData> TaskFilterProviders::watchMarkets(QSet<std::int64_t> marketIds) const {
  return db_.watchMarkets(std::move(marketIds));
}

db::Query<db::AccountData> TaskFilterProviders::watchBuilders(QSet<std::int64_t> builderIds) const {
  return db_.watchBuilders(std::move(builderIds));
}

// The market is erased first, so the builders are looked up for the markets that remain: {3, 5}
// without 5 asks for 3 alone.
QCoro::Task<TaskFilterPrefs> TaskFilterProviders::withoutMarket(TaskFilterPrefs prefs, std::int64_t marketId) const {
  prefs.markets.erase(marketId);
  auto narrowing = relatedBuilders(db_, prefs.builders, prefs.markets);
  prefs.builders = co_await std::move(narrowing);
  co_return prefs;
}

QCoro::Task<TaskFilterPrefs> TaskFilterProviders::withMarketAdded(TaskFilterPrefs prefs, std::int64_t marketId) const {
  // The set is rebuilt to put the new market in front: adding 5 to {3, 7} gives {5, 3, 7}.
  OrderedSet<std::int64_t> markets{marketId};
  for (std::int64_t id : prefs.markets) markets.insert(id);
  prefs.markets = markets;
  auto widening = relatedBuilders(db_, prefs.builders, prefs.markets);
  prefs.builders = co_await std::move(widening);
  co_return prefs;
}

}  // namespace veltrix
