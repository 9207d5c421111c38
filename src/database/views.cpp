/*
 * Holds the SQL of two read-only views and generates the code that describes and reads them. One
 * column list per view drives both the column descriptions and the row reader, so the names and
 * order used for lookup and for reading stay in step. A mapping first resolves column names to
 * positions for a result, then reads each row through those positions. The status and type codes
 * written as digits in the SQL are tied to their enums by compile-time checks.
 */
#include "database/views.h"

#include "database/enum_converters.h"
#include "database/sql_code.h"
#include "model/assignment_type.h"

namespace veltrix::db {

namespace {

// Codes written as literals in the views below.
static_assert(sqlCode(AssignmentType::user) == 0);
// The code decides what assigned_entity_id refers to: a user_id for 0, a team_id for 1. If the
// enum were renumbered, the build stops here instead of the view joining ids to the wrong table.
static_assert(sqlCode(AssignmentType::team) == 1);
// The stage totals test "= 0" for a stage not yet reached and "<> 0" for one that is, so none has
// to stay 0 in all four enums.
static_assert(sqlCode(FoundationStatus::none) == 0 && sqlCode(FramingStatus::none) == 0);
static_assert(sqlCode(MechanicalStatus::none) == 0 && sqlCode(DrywallStatus::none) == 0);
// Drywall is split by this code: 1 counts under install_total, anything above 1 under
// drywall_total. A further drywall status therefore needs a code above 1 to be counted as drywall.
static_assert(sqlCode(DrywallStatus::complete) == 1);

// The first half joins direct assignments to their user, the second expands a team into its
// members. community_assignment_id is thus not unique: an assignment 7 to a team of three gives
// three rows with id 7. UNION ALL also keeps a user reached both directly and through a team once
// for each path. Inner joins drop an assignment whose user or team doesn't exist, and a team with
// no members adds nothing.
const char* const kCommunityAssignmentUserSql =
    "CREATE VIEW IF NOT EXISTS CommunityAssignmentUser AS SELECT ca.community_assignment_id, '' AS team_name, "
    "u.user_id, u.full_name, u.username, u.is_enabled, ca.assignment_role, ca.assignment_type, ca.community_id "
    "FROM CommunityAssignment AS ca INNER JOIN User AS u ON ca.assigned_entity_id = u.user_id AND "
    "ca.assignment_type = 0 UNION ALL SELECT ca.community_assignment_id, t.team_name, u.user_id, u.full_name, "
    "u.username, u.is_enabled, tu.assignment_role, ca.assignment_type, ca.community_id FROM CommunityAssignment AS "
    "ca INNER JOIN Team AS t ON ca.assigned_entity_id = t.team_id AND ca.assignment_type = 1 INNER JOIN TeamUser "
    "AS tu ON tu.team_id = t.team_id INNER JOIN User AS u ON tu.user_id = u.user_id ORDER BY assignment_type "
    "DESC, team_name ASC, full_name";

// Each stage's CASE requires the later stages to be 0, so an open lot counts in one stage at most:
// foundation 2, framing 1, mechanical 0 and drywall 0 adds to framing_total alone. A lot with a
// completion time counts only as completed, whatever its statuses. An open lot with all four at 0
// appears only in total_jobs, so the other totals may add up to less. IF NOT EXISTS keeps a view
// already in the database, so an edited statement takes effect only after the old view is dropped.
const char* const kLotStageBuilderTotalsSql =
    "CREATE VIEW IF NOT EXISTS LotStageBuilderTotals AS SELECT a.account_id, a.account_name, m.market_name, "
    "COUNT(1) AS total_jobs, SUM(CASE WHEN js.foundation_status <> 0 AND js.framing_status = 0 AND "
    "js.mechanical_status = 0 AND js.drywall_status = 0 AND js.job_site_completed_at IS NULL THEN 1 ELSE 0 END) "
    "AS foundation_total, SUM(CASE WHEN js.framing_status <> 0 AND js.mechanical_status = 0 AND "
    "js.drywall_status = 0 AND js.job_site_completed_at IS NULL THEN 1 ELSE 0 END) AS framing_total, SUM(CASE "
    "WHEN js.mechanical_status <> 0 AND js.drywall_status = 0 AND js.job_site_completed_at IS NULL THEN 1 ELSE 0 "
    "END) AS mechanical_total, SUM(CASE WHEN js.drywall_status > 1 AND js.job_site_completed_at IS NULL THEN 1 "
    "ELSE 0 END) AS drywall_total, SUM(CASE WHEN js.drywall_status = 1 AND js.job_site_completed_at IS NULL THEN "
    "1 ELSE 0 END) AS install_total, SUM(CASE WHEN js.job_site_completed_at IS NOT NULL THEN 1 ELSE 0 END) AS "
    "completed_total FROM JobSite AS js INNER JOIN Account AS a ON a.account_id = js.account_id INNER JOIN Market "
    "AS m ON a.market_id = m.market_id GROUP BY a.account_id, a.account_name, m.market_name";

}  // namespace

// The table list comes last as variadic arguments because braces don't shield its commas from the
// preprocessor. info() builds its description once, on first use; the column macro fills a
// temporary TableInfo whose columns are then moved over. readAt expects one position per column,
// in list order, as mapping() prepares them. map() resolves the names again on each call, so
// mapping() suits results with many rows. qHash works on the toString() text, so rows that compare
// equal must also print the same.
#define VELTRIX_DB_DEFINE_VIEW(Name, RowName, COLUMNS, Statement, ...)                                                 \
  const ViewInfo& views::Name::info() {                                                                                \
    static const ViewInfo view = [] {                                                                                  \
      ViewInfo v;                                                                                                      \
      v.name = QStringLiteral(#Name);                                                                                  \
      v.readTables = QStringList __VA_ARGS__;                                                                          \
      v.createStatement = QString::fromLatin1(Statement);                                                              \
      TableInfo t;                                                                                                     \
      COLUMNS(VELTRIX_DB_INFO_COLUMN)                                                                                  \
      v.columns = std::move(t.columns);                                                                                \
      return v;                                                                                                        \
    }();                                                                                                               \
    return view;                                                                                                       \
  }                                                                                                                    \
  RowName views::Name::readAt(const ResultRow& row, const int* positions) {                                            \
    RowName d;                                                                                                         \
    int i = 0;                                                                                                         \
    COLUMNS(VELTRIX_DB_READ_COLUMN)                                                                                    \
    return d;                                                                                                          \
  }                                                                                                                    \
  RowMapping<RowName> views::Name::mapping(const QString& prefix) const {                                              \
    return [prefix](const ResultRow& columns) -> RowReader<RowName> {                                                  \
      std::vector<int> positions;                                                                                      \
      for (const auto& c : info().columns) positions.push_back(columns.indexOf(prefixedName(prefix, c.sqlName)));      \
      return [positions = std::move(positions)](const ResultRow& row) { return readAt(row, positions.data()); };       \
    };                                                                                                                 \
  }                                                                                                                    \
  RowName views::Name::map(const ResultRow& row, const QString& prefix) const { return mapping(prefix)(row)(row); }    \
  QString RowName::toString() const {                                                                                  \
    QStringList parts;                                                                                                 \
    COLUMNS(VELTRIX_DB_DATA_TEXT)                                                                                      \
    return QStringLiteral(#RowName "(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');                         \
  }                                                                                                                    \
  size_t qHash(const RowName& row, size_t seed) { return ::qHash(row.toString(), seed); }

// The braced lists name base tables, since a watcher follows these and not the view. A change to a
// TeamUser row, for instance, alters who a team assignment reaches, so that table belongs in the
// first list. A join added to either statement needs its table added here.
VELTRIX_DB_DEFINE_VIEW(CommunityAssignmentUser, CommunityAssignmentUserData,
                       VELTRIX_DB_COMMUNITY_ASSIGNMENT_USER_COLUMNS, kCommunityAssignmentUserSql,
                       {QStringLiteral("CommunityAssignment"), QStringLiteral("User"), QStringLiteral("Team"),
                        QStringLiteral("TeamUser")})
VELTRIX_DB_DEFINE_VIEW(LotStageBuilderTotals, LotStageBuilderTotal, VELTRIX_DB_LOT_STAGE_BUILDER_TOTALS_COLUMNS,
                       kLotStageBuilderTotalsSql,
                       {QStringLiteral("JobSite"), QStringLiteral("Account"), QStringLiteral("Market")})

}  // namespace veltrix::db
