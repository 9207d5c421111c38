#pragma once
// Pieces shared by the area files of AppDb's named queries (lots, outbox,
// notes and attachments, tasks): parameter builders, the sliced write and
// the table updates the writes report. Internal to the database layer.

#include "database/app_db.h"
#include "database/column_reader.h"
#include "database/converters.h"
#include "database/sql_code.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace veltrix::db {

inline const TableUpdate kOutboxUpdate{QStringLiteral("OutgoingItem"), UpdateKind::Update};
inline const TableUpdate kAttachmentUpdate{QStringLiteral("JobSiteNoteAttachment"), UpdateKind::Update};
inline const TableUpdate kNoteUpdate{QStringLiteral("JobSiteNote"), UpdateKind::Update};

// A completion cutoff: none binds NULL (keep everything).
inline SqlValue cutoffArg(const std::optional<Timestamp>& cutoff) {
  return cutoff ? SqlValue(Iso8601Converter::toSql(*cutoff)) : SqlValue(SqlNull{});
}

inline std::vector<SqlValue> textArgs(const std::vector<QString>& values) { return {values.begin(), values.end()}; }

// Filters are sets: a value given twice filters the same.
template <typename T>
std::vector<T> sortedUnique(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

inline std::vector<SqlValue> statusArgs(std::vector<AttachmentStatus> statuses) {
  std::vector<SqlValue> args;
  for (auto s : sortedUnique(std::move(statuses))) args.emplace_back(positionOf(s));
  return args;
}

// A write with one list parameter, run in slices that fit the variable limit,
// in one transaction. `sqlFor(count)` gives the text for a slice whose list
// follows the `fixed` parameters.
Command slicedCommand(Database* db, std::function<QString(int count)> sqlFor, std::vector<SqlValue> fixed,
                      std::vector<SqlValue> list, std::vector<TableUpdate> writes);

}  // namespace veltrix::db
