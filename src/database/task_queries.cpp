// Task queries: the order-tasks page's filtered tasks of open lots, and the
// tasks of one lot with who completed them.

#include "database/app_db_support.h"

namespace veltrix::db {

namespace {

// ?1 cutoff, ?2..?4 the sizes of the three lists (0: no filter), ?5 hide
// completed; %1..%3 the task name, market and builder lists; %4 a further
// condition (or nothing). The task id last makes the order total, so the
// first rows read alone are exactly the start of the whole list.
const QString kTaskSelect = QStringLiteral(R"(
SELECT js.job_site_id_external, js.identifier, js.lot, js.block, js.job_address, js.identifier_method,
       js.account_id, js.foundation_status, js.framing_status, js.preinspection_status, js.mechanical_status,
       js.drywall_status, js.hvac_status, jst.job_site_task_id, jst.stage_type, jst.task_name, jst.task_completed_at,
       jst.created_at, m.market_id, c.community_name, a.account_name, m.market_name
FROM JobSiteTask AS jst
  INNER JOIN JobSite AS js ON js.job_site_id_external = jst.job_site_id_external
  INNER JOIN Account AS a ON a.account_id = js.account_id
  INNER JOIN Community AS c ON c.community_id = js.community_id
  INNER JOIN Market AS m ON m.market_id = a.market_id
WHERE (?1 IS NULL OR task_completed_at IS NULL OR (task_completed_at > ?1))
  AND (?2 = 0 OR task_name IN (%1))
  AND (?3 = 0 OR m.market_id IN (%2))
  AND (?4 = 0 OR a.account_id IN (%3))
  AND (?5 IS FALSE OR jst.task_completed_at IS NULL)
  AND m.is_user_assigned = 1
  AND js.job_site_completed_at IS NULL %4
ORDER BY a.account_name, c.community_name, js.identifier, jst.job_site_task_id)");

// The builders the market and builder filters let through, in the list's
// order: ?1, ?2 the sizes of the two lists (0: no filter), %1, %2 the lists.
const QString kTaskBuilders = QStringLiteral(R"(
SELECT a.account_id, a.account_name
FROM Account AS a
  INNER JOIN Market AS m ON m.market_id = a.market_id
WHERE m.is_user_assigned = 1
  AND (?1 = 0 OR m.market_id IN (%1))
  AND (?2 = 0 OR a.account_id IN (%2))
ORDER BY a.account_name, a.account_id)");

struct BuilderName {
  std::int64_t id = 0;
  QString name;
};

// Only the task columns the page shows are selected: a narrower row sorts
// faster and maps without the audit columns' dates.
RowMapping<JobSiteTaskExpanded> taskExpandedMapping() {
  return readColumns<JobSiteTaskExpanded>([](ColumnReader& r) {
    JobSiteTaskExpanded x;
    x.jobSiteIdExternal = r.get<col::Text>("job_site_id_external");
    x.identifier = r.get<col::Text>("identifier");
    x.lot = r.get<col::OptText>("lot");
    x.block = r.get<col::OptText>("block");
    x.jobAddress = r.get<col::OptText>("job_address");
    x.identifierMethod = r.get<col::Code<IdentifierMethod>>("identifier_method");
    x.accountId = r.get<col::Int>("account_id");
    x.foundationStatus = r.get<col::Code<FoundationStatus>>("foundation_status");
    x.framingStatus = r.get<col::Code<FramingStatus>>("framing_status");
    x.preinspectionStatus = r.get<col::Code<PreinspectionStatus>>("preinspection_status");
    x.mechanicalStatus = r.get<col::Code<MechanicalStatus>>("mechanical_status");
    x.drywallStatus = r.get<col::Code<DrywallStatus>>("drywall_status");
    x.hvacStatus = r.get<col::Bool>("hvac_status");
    x.jobSiteTaskId = r.get<col::Int>("job_site_task_id");
    x.stageType = r.get<col::Code<StageType>>("stage_type");
    x.taskName = r.sharedText("task_name");
    x.taskCompletedAt = r.get<col::OptIsoTime>("task_completed_at");
    x.createdAt = r.get<col::IsoTime>("created_at");
    x.marketId = r.get<col::Int>("market_id");
    x.communityName = r.sharedText("community_name");
    x.accountName = r.sharedText("account_name");
    x.marketName = r.sharedText("market_name");
    return x;
  });
}

std::vector<SqlValue> idArgs(const std::vector<std::int64_t>& ids) { return {ids.begin(), ids.end()}; }

QSet<QString> taskReadSet() {
  return {QStringLiteral("JobSite"), QStringLiteral("Market"), QStringLiteral("Community"), QStringLiteral("Account"),
          QStringLiteral("JobSiteTask")};
}

// The task filter as bound values: the fixed parameters, then the three lists.
struct TaskFilterArgs {
  std::vector<SqlValue> fixed;
  std::vector<SqlValue> names;
  std::vector<SqlValue> markets;
  std::vector<SqlValue> builders;
};

TaskFilterArgs taskFilterArgs(std::optional<Timestamp> cutoff, std::vector<QString> taskNames,
                              std::vector<std::int64_t> marketIds, std::vector<std::int64_t> builderIds,
                              bool hideCompleted) {
  TaskFilterArgs a;
  a.names = textArgs(sortedUnique(std::move(taskNames)));
  a.markets = idArgs(sortedUnique(std::move(marketIds)));
  a.builders = idArgs(sortedUnique(std::move(builderIds)));
  a.fixed = {cutoffArg(cutoff), std::int64_t(a.names.size()), std::int64_t(a.markets.size()),
             std::int64_t(a.builders.size()), std::int64_t(hideCompleted ? 1 : 0)};
  return a;
}

// The task select for lists of these sizes after the fixed parameters, with a further condition.
QString taskSql(int fixedCount, int names, int markets, int builders, const QString& condition = {}) {
  const int first = fixedCount + 1;
  return kTaskSelect.arg(numberedParameters(first, names), numberedParameters(first + names, markets),
                         numberedParameters(first + names + markets, builders), condition);
}

std::vector<SqlValue> joined(std::initializer_list<const std::vector<SqlValue>*> lists) {
  std::vector<SqlValue> all;
  for (const auto* list : lists) all.insert(all.end(), list->begin(), list->end());
  return all;
}

// The first `count` rows of the task list, read builder by builder in the
// list's order (a name's builders together, as the list orders by name):
// each step reads the tasks of twice as many builder names as the one before
// until enough rows came. Over the builder index each step reads only the
// lots of its builders, where the whole list reads and sorts every task.
std::vector<JobSiteTaskExpanded> firstTasks(DbContext& c, const TaskFilterArgs& a, std::size_t count) {
  const int limit = std::min(c.variableLimit(), 32766);
  const std::vector<SqlValue> filterLists = joined({&a.names, &a.markets, &a.builders});
  const int used = int(a.fixed.size() + filterLists.size());
  if (used + 2 >= limit) return {};
  const std::vector<SqlValue> sizes{std::int64_t(a.markets.size()), std::int64_t(a.builders.size())};
  const QString buildersSql = kTaskBuilders.arg(numberedParameters(3, int(a.markets.size())),
                                                numberedParameters(3 + int(a.markets.size()), int(a.builders.size())));
  const auto builders = selectRows<BuilderName>(
      c, buildersSql, joined({&sizes, &a.markets, &a.builders}), readColumns<BuilderName>([](ColumnReader& r) {
        return BuilderName{r.get<col::Int>("account_id"), r.get<col::Text>("account_name")};
      }));
  std::vector<JobSiteTaskExpanded> rows;
  const RowMapping<JobSiteTaskExpanded> mapping = taskExpandedMapping();
  std::size_t next = 0;
  for (std::size_t names = 1; rows.size() < count && next < builders.size(); names *= 2) {
    std::vector<SqlValue> ids;
    for (std::size_t taken = 0; taken < names && next < builders.size(); ++taken) {
      const QString& name = builders[next].name;
      while (next < builders.size() && builders[next].name == name) ids.emplace_back(builders[next++].id);
    }
    // A step too large for one statement ends the first rows early: they stay the list's start.
    if (used + int(ids.size()) + 1 >= limit) break;
    const int idFirst = used + 1;
    const QString condition =
        QStringLiteral("AND a.account_id IN (%1)").arg(numberedParameters(idFirst, int(ids.size())));
    const QString sql =
        taskSql(int(a.fixed.size()), int(a.names.size()), int(a.markets.size()), int(a.builders.size()), condition) +
        QStringLiteral(" LIMIT ?%1").arg(idFirst + int(ids.size()));
    std::vector<SqlValue> args = joined({&a.fixed, &filterLists, &ids});
    args.emplace_back(std::int64_t(count - rows.size()));
    auto got = selectRows<JobSiteTaskExpanded>(c, sql, args, mapping);
    rows.insert(rows.end(), std::make_move_iterator(got.begin()), std::make_move_iterator(got.end()));
  }
  return rows;
}

}  // namespace

Query<JobSiteTaskExpanded> AppDb::getJobSiteTasks(std::optional<Timestamp> cutoff, std::vector<QString> taskNames,
                                                  std::vector<std::int64_t> marketIds,
                                                  std::vector<std::int64_t> builderIds, bool hideCompleted) const {
  TaskFilterArgs a =
      taskFilterArgs(cutoff, std::move(taskNames), std::move(marketIds), std::move(builderIds), hideCompleted);
  auto sqlFor = [fixedCount = int(a.fixed.size())](const std::vector<std::vector<SqlValue>>& parts) {
    return taskSql(fixedCount, int(parts[0].size()), int(parts[1].size()), int(parts[2].size()));
  };
  // Several slices give several sorted runs: sort them back into one.
  auto merge = [](std::vector<JobSiteTaskExpanded>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const JobSiteTaskExpanded& a, const JobSiteTaskExpanded& b) {
      if (a.accountName != b.accountName) return textSortsBefore(a.accountName, b.accountName);
      if (a.communityName != b.communityName) return textSortsBefore(a.communityName, b.communityName);
      if (a.identifier != b.identifier) return textSortsBefore(a.identifier, b.identifier);
      return a.jobSiteTaskId < b.jobSiteTaskId;
    });
  };
  return slicedSelect<JobSiteTaskExpanded>(self(), taskReadSet(), a.fixed, {a.names, a.markets, a.builders}, sqlFor,
                                           taskExpandedMapping(), merge);
}

QString AppDb::unfilteredTaskSql() {
  return taskSql(int(taskFilterArgs(std::nullopt, {}, {}, {}, false).fixed.size()), 0, 0, 0);
}

Query<JobSiteTaskExpanded> AppDb::getFirstJobSiteTasks(std::optional<Timestamp> cutoff, std::vector<QString> taskNames,
                                                       std::vector<std::int64_t> marketIds,
                                                       std::vector<std::int64_t> builderIds, bool hideCompleted,
                                                       std::size_t count) const {
  auto a = std::make_shared<const TaskFilterArgs>(
      taskFilterArgs(cutoff, std::move(taskNames), std::move(marketIds), std::move(builderIds), hideCompleted));
  return Query<JobSiteTaskExpanded>(self(), taskReadSet(),
                                    [a, count](DbContext& c) { return firstTasks(c, *a, count); });
}

Query<GetJobSiteTasksForJobSiteResult> AppDb::getJobSiteTasksForJobSite(QString jobSiteIdExternal) const {
  auto mapping = readColumns<GetJobSiteTasksForJobSiteResult>([tasks = jobSiteTask_](ColumnReader& r) {
    const JobSiteTaskData t = r.nested(tasks);
    return GetJobSiteTasksForJobSiteResult{t.taskName, t.taskCompletedAt, r.get<col::OptText>("full_name")};
  });
  return Query<GetJobSiteTasksForJobSiteResult>::fromSql(
      self(), QStringLiteral(R"(
SELECT jst.*, u.full_name
FROM JobSiteTask AS jst
  LEFT JOIN User AS u ON jst.task_completed_by = u.user_id
WHERE job_site_id_external = ?1)"),
      {jobSiteIdExternal}, {QStringLiteral("User"), QStringLiteral("JobSiteTask")}, mapping);
}

}  // namespace veltrix::db
