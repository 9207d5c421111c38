#pragma once
// The two task filters of the order-tasks page: the saved one, which the
// page applies and which is kept in the settings store, and the editable
// one, which the "Task Filters" dialog works on until it is saved. Also the
// local sources of the dialog's suggestions and chips, and the market edits
// that keep the builder choice in step with the chosen markets: the dialog
// reads the database only through them.

#include <QSet>
#include <QString>

#include <cstdint>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/observable.h"
#include "database/org_tables.h"
#include "database/query.h"
#include "helpers/task_filter_prefs.h"

namespace veltrix {

namespace db {
class AppDb;
}
class SettingsStore;

class TaskFilterProviders {
 public:
  // Reads the saved filter from `store` (none: the empty default). A stored
  // text that cannot be read is logged and read as the default.
  TaskFilterProviders(db::AppDb& db, SettingsStore* store);

  Observable<TaskFilterPrefs> saved;
  Observable<TaskFilterPrefs> editable;

  // Makes `prefs` the saved filter and writes it to the store.
  void save(TaskFilterPrefs prefs);
  // Both filters back to the default; the stored filter is removed.
  void clearAll();
  // The dialog starts from, and its Cancel returns to, the saved filter.
  void resetEditable() { editable.set(saved.get()); }

  // The distinct task names of the stored tasks.
  QCoro::Task<std::vector<QString>> getJobSiteTaskNames() const;
  // The user's markets, by name.
  QCoro::Task<std::vector<db::MarketData>> getMarkets() const;
  // The user's builders of the given markets, by name.
  QCoro::Task<std::vector<db::AccountData>> getBuilders(std::vector<std::int64_t> marketIds) const;
  // The chosen markets and builders, watched for their chips.
  db::Query<db::MarketData> watchMarkets(QSet<std::int64_t> marketIds) const;
  db::Query<db::AccountData> watchBuilders(QSet<std::int64_t> builderIds) const;

  // The filter without the market; its builders are narrowed to the same-named
  // builders of the markets that remain (none when no market remains).
  QCoro::Task<TaskFilterPrefs> withoutMarket(TaskFilterPrefs prefs, std::int64_t marketId) const;
  // The filter with the market put first; the builders gain the same-named
  // builders of the added market.
  QCoro::Task<TaskFilterPrefs> withMarketAdded(TaskFilterPrefs prefs, std::int64_t marketId) const;

 private:
  db::AppDb& db_;
  SettingsStore* store_;
};

// Groups rows by their lower-cased name, in the order of each group's first row.
template <typename T, typename Name>
std::vector<std::vector<T>> groupByLowerName(const std::vector<T>& rows, Name name) {
  std::vector<std::vector<T>> groups;
  std::vector<QString> keys;
  for (const T& row : rows) {
    const QString key = name(row).toLower();
    auto it = std::find(keys.begin(), keys.end(), key);
    if (it == keys.end()) {
      keys.push_back(key);
      groups.push_back({row});
    } else {
      groups[std::size_t(it - keys.begin())].push_back(row);
    }
  }
  return groups;
}

}  // namespace veltrix
