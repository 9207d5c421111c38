/*
 * Merges lot grid configurations into the one a grid uses. Division configurations are folded
 * together with combineWith(), laid over the built-in default with overrideWith(), and for a user
 * the stored choice is laid over that in the same way. The order of columns in a list is itself
 * data, so both merges decide positions as well as flags. The pure functions do the work, and the
 * coroutines only fetch their input from the database and the settings.
 */
#include "modules/common/column_provider.h"

#include <QSet>

#include <algorithm>

#include "core/settings_store.h"
#include "database/app_db.h"
#include "helpers/storage_extensions.h"

namespace veltrix {

namespace {

LotGridColumnConfig column(const char* key, bool visible) {
  return LotGridColumnConfigBuilder().key(QString::fromLatin1(key)).isEnabled(true).isVisible(visible).build();
}

// An absent flag counts as true in every merge, the same reading as the editor's.
bool enabled(const LotGridColumnConfig& c) { return c.isEnabled().value_or(true); }
bool visible(const LotGridColumnConfig& c) { return c.isVisible().value_or(true); }

// The pointer leads into the list passed in and is valid only while that list is unchanged.
const LotGridColumnConfig* findKey(const GridColumns& columns, const QString& key) {
  for (const auto& c : columns) {
    if (c.key() == key) return &c;
  }
  return nullptr;
}

}  // namespace

LotGridConfig configOf(GridColumns columns) {
  return LotGridConfigBuilder().columns(wire::List<LotGridColumnConfig>(std::move(columns))).build();
}

// Also the set of columns a merge can yield: overrideWith() drops keys its base lacks, so a column
// left out here, such as "identifier", cannot be added by a division or a user.
const LotGridConfig& defaultLotGridConfig() {
  static const LotGridConfig config = configOf({
      column("foundation", true),
      column("framing", true),
      column("preinspection", false),
      column("mechanical", true),
      column("drywall", true),
      column("hvac", false),
      column("cabinets", false),
      column("tile", false),
      column("countertops", false),
      column("backsplash", false),
      column("lvt_lvp", false),
      column("sheet_vinyl", false),
      column("wood", false),
      column("carpet", false),
      column("order_entry", false),
      column("lot_complete", true),
  });
  return config;
}

// The first entry of a key wins and the order of the rest is kept.
LotGridConfig withoutRepeatedKeys(const LotGridConfig& config) {
  GridColumns kept;
  QSet<QString> seen;
  for (const auto& c : config.columns()) {
    if (seen.contains(c.key())) continue;
    seen.insert(c.key());
    kept.push_back(c);
  }
  return configOf(std::move(kept));
}

// The base decides which columns exist, the override their flags and relative order. Disabled base
// columns and unknown override keys are dropped. Columns the override does not name stay in their
// slots: base A, B, C with override C, A gives C, B, A.
LotGridConfig overrideWith(const LotGridConfig& base, const LotGridConfig& override) {
  GridColumns result;
  for (const auto& c : base.columns()) {
    if (enabled(c)) result.push_back(c);
  }
  QSet<QString> keys;
  for (const auto& c : result) keys.insert(c.key());
  GridColumns overriding;
  QSet<QString> overridden;
  const LotGridConfig unique = withoutRepeatedKeys(override);
  for (const auto& c : unique.columns()) {
    if (keys.contains(c.key())) {
      overriding.push_back(c);
      overridden.insert(c.key());
    }
  }
  std::size_t next = 0;
  for (auto& c : result) {
    // Each named slot takes the next override entry, not the one with its own key. The counts
    // match only if the base has no repeated keys.
    if (overridden.contains(c.key())) c = overriding[next++];
  }
  return configOf(std::move(result));
}

// Joins two lists without losing a column. Slots of `config` whose key is also in `other` are
// refilled in the order of `other`, and what is left over goes to the end: A, B, C with C, D, A
// gives C, B, D, A.
LotGridConfig combineWith(const LotGridConfig& config, const LotGridConfig& other) {
  const GridColumns mine = withoutRepeatedKeys(config).columns().items();
  const GridColumns theirs = withoutRepeatedKeys(other).columns().items();
  QSet<QString> theirKeys;
  for (const auto& c : theirs) theirKeys.insert(c.key());
  GridColumns result;
  std::vector<bool> free;
  for (const auto& c : mine) {
    result.push_back(c);
    free.push_back(theirKeys.contains(c.key()));
  }
  std::size_t position = 0;
  for (const auto& c : theirs) {
    LotGridColumnConfig placed = c;
    if (const auto* own = findKey(mine, c.key())) {
      placed = c.rebuild([&](LotGridColumnConfigBuilder& b) {
        // For a shared column the more generous side wins: it is enabled or visible when either
        // list says so.
        b.isEnabled(enabled(c) || enabled(*own)).isVisible(visible(c) || visible(*own));
      });
    }
    while (position < free.size() && !free[position]) ++position;
    if (position < free.size()) {
      result[position] = placed;
      ++position;
    } else {
      result.push_back(placed);
    }
  }
  return configOf(std::move(result));
}

LotGridConfig copyWithEnabledOnly(const LotGridConfig& config) {
  GridColumns result;
  for (const auto& c : config.columns()) {
    if (enabled(c)) result.push_back(c);
  }
  return configOf(std::move(result));
}

namespace {
LotGridConfig divisionsOverDefault(const std::vector<LotGridConfig>& divisions) {
  if (divisions.empty()) return defaultLotGridConfig();
  LotGridConfig combined = divisions.front();
  // Folded from the left, so the order of the divisions affects the order of the columns.
  for (std::size_t i = 1; i < divisions.size(); ++i) combined = combineWith(combined, divisions[i]);
  return overrideWith(defaultLotGridConfig(), combined);
}
}  // namespace

LotGridConfig mergeDivisionConfigs(const std::vector<LotGridConfig>& divisions) {
  return copyWithEnabledOnly(divisionsOverDefault(divisions));
}

LotGridConfig mergeUserConfig(const std::vector<LotGridConfig>& divisions, const std::optional<LotGridConfig>& stored) {
  LotGridConfig result = divisionsOverDefault(divisions);
  // Columns the divisions disabled are dropped as this base is read, so a stored user choice
  // cannot bring them back.
  if (stored) result = overrideWith(result, *stored);
  // The stored choice may itself disable columns, which are still in the list until this step.
  return copyWithEnabledOnly(result);
}

QCoro::Task<LotGridConfig> getMergedUserDivisionLotGridConfig(db::AppDb& db) {
  const std::vector<LotGridConfig> divisions = co_await db.getAssignedLotGridConfigs().get();
  co_return mergeDivisionConfigs(divisions);
}

QCoro::Task<LotGridConfig> getMergedUserLotGridConfig(db::AppDb& db, SettingsStore& store) {
  const std::vector<LotGridConfig> divisions = co_await db.getAssignedLotGridConfigs().get();
  // The settings are read after the database answers, so `store` as well as `db` must outlive the
  // task.
  co_return mergeUserConfig(divisions, StorageExtensions::readLotGridConfig(store));
}

QCoro::Task<LotGridConfig> getMergedDivisionLotGridConfig(db::AppDb& db, std::int64_t divisionId) {
  const std::optional<LotGridConfig> division = co_await db.getDivisionLotGridConfig(divisionId).getSingleOrNull();
  // Unlike the user merges, this keeps the columns the division has disabled, with their flags.
  co_return division ? overrideWith(defaultLotGridConfig(), *division) : defaultLotGridConfig();
}

// `to` is a gap counted before the move, so moving down takes 1 off once the column is out. In A,
// B, C, D, from 1 to 3 gives A, C, B, D, and from 3 to 1 gives A, D, B, C. A `from` outside the
// list changes nothing, while `to` is clamped to the ends.
GridColumns reorderColumns(GridColumns columns, int from, int to) {
  if (from < 0 || from >= int(columns.size())) return columns;
  LotGridColumnConfig moved = columns[std::size_t(from)];
  columns.erase(columns.begin() + from);
  const int target = std::clamp(from < to ? to - 1 : to, 0, int(columns.size()));
  columns.insert(columns.begin() + target, moved);
  return columns;
}

}  // namespace veltrix
