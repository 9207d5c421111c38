#include "modules/tasks/task_providers.h"

#include <QLoggingCategory>

#include "core/logging.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "database/app_db.h"
#include "helpers/storage_extensions.h"

namespace veltrix {
namespace {

db::AppDb& providerDb() { return locator().get<db::AppDb>(); }

TaskFilterPrefs readSaved(SettingsStore* store) {
  if (!store) return {};
  try {
    return StorageExtensions::readTaskFilterPrefs(*store).value_or(TaskFilterPrefs{});
  } catch (const std::exception& error) {
    qCWarning(logPages) << "The stored task filter cannot be read; the default filter is used:" << error.what();
    return {};
  }
}

template <typename Range>
std::vector<std::int64_t> idsOf(const Range& ids) {
  return std::vector<std::int64_t>(ids.begin(), ids.end());
}

QCoro::Task<OrderedSet<std::int64_t>> relatedBuilders(const OrderedSet<std::int64_t>& builders,
                                                      const OrderedSet<std::int64_t>& markets) {
  if (markets.empty() || builders.empty()) co_return OrderedSet<std::int64_t>{};
  auto reading = providerDb().getAllRelatedBulderIds(idsOf(builders), idsOf(markets)).get();
  const std::vector<std::int64_t> ids = co_await std::move(reading);
  co_return OrderedSet<std::int64_t>::of(ids);
}

}  // namespace

TaskFilterProviders::TaskFilterProviders(SettingsStore* store) : saved(readSaved(store)), store_(store) {}

void TaskFilterProviders::save(TaskFilterPrefs prefs) {
  saved.set(prefs);
  if (store_) StorageExtensions::writeTaskFilterPrefs(*store_, prefs);
}

void TaskFilterProviders::clearAll() {
  saved.set(TaskFilterPrefs{});
  editable.set(TaskFilterPrefs{});
  if (store_) StorageExtensions::removeTaskFilterPrefs(*store_);
}

QCoro::Task<std::vector<QString>> getJobSiteTaskNames() {
  auto reading = providerDb().getJobSiteTaskNames().get();
  co_return co_await std::move(reading);
}

QCoro::Task<std::vector<db::MarketData>> getMarkets() {
  auto reading = providerDb().getMarketsAssigned().get();
  co_return co_await std::move(reading);
}

QCoro::Task<std::vector<db::AccountData>> getBuilders(std::vector<std::int64_t> marketIds) {
  auto reading = providerDb().getAccountDataForMarkets(std::move(marketIds)).get();
  co_return co_await std::move(reading);
}

QCoro::Task<TaskFilterPrefs> withoutMarket(TaskFilterPrefs prefs, std::int64_t marketId) {
  prefs.markets.erase(marketId);
  auto narrowing = relatedBuilders(prefs.builders, prefs.markets);
  prefs.builders = co_await std::move(narrowing);
  co_return prefs;
}

QCoro::Task<TaskFilterPrefs> withMarketAdded(TaskFilterPrefs prefs, std::int64_t marketId) {
  OrderedSet<std::int64_t> markets{marketId};
  for (std::int64_t id : prefs.markets) markets.insert(id);
  prefs.markets = markets;
  auto widening = relatedBuilders(prefs.builders, prefs.markets);
  prefs.builders = co_await std::move(widening);
  co_return prefs;
}

}  // namespace veltrix
