#pragma once
// The two views of the schema as read-only entities: their columns, row
// types and creation statements, and the tables each one reads (a watcher
// of a view follows those tables). Nothing inserts, updates or deletes
// through a view.

#include "database/column_kinds.h"
#include "database/org_converters.h"
#include "database/query.h"
#include "database/table_macros.h"

#include <QStringList>

#include <vector>

namespace veltrix::db {

// Name, columns, statement and read tables of one view.
struct ViewInfo {
  QString name;
  std::vector<ColumnInfo> columns;
  QStringList readTables;
  QString createStatement;
};

// A view's row type and class, derived from its column list like a table's
// row type; without change set, key or integrity check.
#define VELTRIX_DB_DECLARE_VIEW(Name, RowName, COLUMNS)                                                                \
  struct RowName {                                                                                                     \
    COLUMNS(VELTRIX_DB_DATA_FIELD)                                                                                     \
    bool operator==(const RowName&) const = default;                                                                   \
    QString toString() const;                                                                                          \
  };                                                                                                                   \
  size_t qHash(const RowName& row, size_t seed = 0);                                                                   \
  namespace views {                                                                                                    \
  class Name final {                                                                                                   \
   public:                                                                                                             \
    static const ::veltrix::db::ViewInfo& info();                                                                      \
    static RowName readAt(const ::veltrix::db::ResultRow& row, const int* positions);                                  \
    QString aliasedName() const { return info().name; }                                                                \
    const std::vector<::veltrix::db::ColumnInfo>& columns() const { return info().columns; }                           \
    const QStringList& readTables() const { return info().readTables; }                                                \
    RowName map(const ::veltrix::db::ResultRow& row, const QString& prefix = {}) const;                                \
    ::veltrix::db::RowMapping<RowName> mapping(const QString& prefix = {}) const;                                      \
  };                                                                                                                   \
  }

#define VELTRIX_DB_COMMUNITY_ASSIGNMENT_USER_COLUMNS(X)                                                                \
  X(communityAssignmentId, "community_assignment_id", col::Int, "")                                                    \
  X(teamName, "team_name", col::Text, "")                                                                              \
  X(userId, "user_id", col::Int, "")                                                                                   \
  X(fullName, "full_name", col::Text, "")                                                                              \
  X(username, "username", col::Text, "")                                                                               \
  X(isEnabled, "is_enabled", col::Bool, "")                                                                            \
  X(assignmentRole, "assignment_role", col::Code<AssignmentRole>, "")                                                  \
  X(assignmentType, "assignment_type", col::Code<AssignmentType>, "")                                                  \
  X(communityId, "community_id", col::Int, "")

// Every user a community assignment reaches: the user assigned directly, or
// each member of an assigned team with the member's own role; team rows
// first, then by team name and full name.
VELTRIX_DB_DECLARE_VIEW(CommunityAssignmentUser, CommunityAssignmentUserData,
                        VELTRIX_DB_COMMUNITY_ASSIGNMENT_USER_COLUMNS)

#define VELTRIX_DB_LOT_STAGE_BUILDER_TOTALS_COLUMNS(X)                                                                 \
  X(accountId, "account_id", col::Int, "")                                                                             \
  X(accountName, "account_name", col::Text, "")                                                                        \
  X(marketName, "market_name", col::Text, "")                                                                          \
  X(totalJobs, "total_jobs", col::Int, "")                                                                             \
  X(foundationTotal, "foundation_total", col::OptInt, "")                                                              \
  X(framingTotal, "framing_total", col::OptInt, "")                                                                    \
  X(mechanicalTotal, "mechanical_total", col::OptInt, "")                                                              \
  X(drywallTotal, "drywall_total", col::OptInt, "")                                                                    \
  X(installTotal, "install_total", col::OptInt, "")                                                                    \
  X(completedTotal, "completed_total", col::OptInt, "")

// Per builder with lots: its lots counted by the furthest stage an open lot
// has reached, and the completed ones.
VELTRIX_DB_DECLARE_VIEW(LotStageBuilderTotals, LotStageBuilderTotal, VELTRIX_DB_LOT_STAGE_BUILDER_TOTALS_COLUMNS)

}  // namespace veltrix::db
