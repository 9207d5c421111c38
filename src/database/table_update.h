#pragma once
// Reports of written tables, and the rules that let a write on one table
// count as a write on another (cascades, triggers).

#include <QHashFunctions>
#include <QString>

#include <vector>

namespace veltrix::db {

// Any: the writer did not say which kind of write it made.
enum class UpdateKind { Any, Insert, Update, Delete };

struct TableUpdate {
  QString table;
  UpdateKind kind = UpdateKind::Any;
  bool operator==(const TableUpdate&) const = default;
};

inline size_t qHash(const TableUpdate& u, size_t seed = 0) { return qHashMulti(seed, u.table, int(u.kind)); }

// A write of `kind` on `table` also counts as a write of `alsoKind` on `alsoTable`.
struct PropagationRule {
  QString table;
  UpdateKind kind;
  QString alsoTable;
  UpdateKind alsoKind;
};

// Every update the reported ones stand for, the reported ones included.
std::vector<TableUpdate> propagateUpdates(const std::vector<TableUpdate>& reported,
                                          const std::vector<PropagationRule>& rules);

}  // namespace veltrix::db
