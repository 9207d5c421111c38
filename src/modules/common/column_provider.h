#pragma once
// Which lot-grid columns a user sees and in which order, in three layers: the
// built-in sixteen columns, the configurations of the user's divisions, and
// the user's own one in the settings store ("lotGridConfig"). The merge
// operations are pure; the merged reads await the database.

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <vector>

#include "model/lot_grid_config.h"

namespace veltrix {

namespace db {
class AppDb;
}
class SettingsStore;

using GridColumns = std::vector<LotGridColumnConfig>;

// The sixteen columns, all enabled, five of them visible.
const LotGridConfig& defaultLotGridConfig();

LotGridConfig configOf(GridColumns columns);
// A configuration with every repeated key after its first entry dropped:
// a damaged stored one must not show a column twice.
LotGridConfig withoutRepeatedKeys(const LotGridConfig& config);

// The base's enabled columns, each position whose key the override holds
// filled, in the override's order, with the override's columns.
LotGridConfig overrideWith(const LotGridConfig& base, const LotGridConfig& override);
// Both configurations' keys; the other's columns fill the shared positions
// in its order, enabled or visible when either is.
LotGridConfig combineWith(const LotGridConfig& config, const LotGridConfig& other);
LotGridConfig copyWithEnabledOnly(const LotGridConfig& config);

// The default overridden by the combined configurations of the divisions, enabled columns only.
LotGridConfig mergeDivisionConfigs(const std::vector<LotGridConfig>& divisions);
// The same, overridden further by the user's stored configuration when there is one.
LotGridConfig mergeUserConfig(const std::vector<LotGridConfig>& divisions, const std::optional<LotGridConfig>& stored);

QCoro::Task<LotGridConfig> getMergedUserDivisionLotGridConfig(db::AppDb& db);
QCoro::Task<LotGridConfig> getMergedUserLotGridConfig(db::AppDb& db, SettingsStore& store);
QCoro::Task<LotGridConfig> getMergedDivisionLotGridConfig(db::AppDb& db, std::int64_t divisionId);

// Moves the column at `from` to the drop position `to` (counted with the moved column still in place).
GridColumns reorderColumns(GridColumns columns, int from, int to);

}  // namespace veltrix
