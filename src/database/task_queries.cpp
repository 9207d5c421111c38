// Task queries: the order-tasks page's filtered tasks of open lots, and the
// tasks of one lot with who completed them.

#include "database/app_db_support.h"

namespace veltrix::db {

namespace {

// ?1 cutoff, ?2..?4 the sizes of the three lists (0: no filter), ?5 hide
// completed; %1..%3 the task name, market and builder lists.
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
  AND js.job_site_completed_at IS NULL
ORDER BY a.account_name, c.community_name, js.identifier)");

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

}  // namespace

Query<JobSiteTaskExpanded> AppDb::getJobSiteTasks(std::optional<Timestamp> cutoff, std::vector<QString> taskNames,
                                                  std::vector<std::int64_t> marketIds,
                                                  std::vector<std::int64_t> builderIds, bool hideCompleted) const {
  auto names = textArgs(sortedUnique(std::move(taskNames)));
  auto markets = idArgs(sortedUnique(std::move(marketIds)));
  auto builders = idArgs(sortedUnique(std::move(builderIds)));
  const std::vector<SqlValue> fixed{cutoffArg(cutoff), std::int64_t(names.size()), std::int64_t(markets.size()),
                                    std::int64_t(builders.size()), std::int64_t(hideCompleted ? 1 : 0)};
  auto sqlFor = [first = int(fixed.size()) + 1](const std::vector<std::vector<SqlValue>>& parts) {
    const int n = int(parts[0].size()), m = int(parts[1].size()), b = int(parts[2].size());
    return kTaskSelect.arg(numberedParameters(first, n), numberedParameters(first + n, m),
                           numberedParameters(first + n + m, b));
  };
  // Several slices give several sorted runs: sort them back into one.
  auto merge = [](std::vector<JobSiteTaskExpanded>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const JobSiteTaskExpanded& a, const JobSiteTaskExpanded& b) {
      if (a.accountName != b.accountName) return textSortsBefore(a.accountName, b.accountName);
      if (a.communityName != b.communityName) return textSortsBefore(a.communityName, b.communityName);
      return textSortsBefore(a.identifier, b.identifier);
    });
  };
  return slicedSelect<JobSiteTaskExpanded>(
      self(),
      {QStringLiteral("JobSite"), QStringLiteral("Market"), QStringLiteral("Community"), QStringLiteral("Account"),
       QStringLiteral("JobSiteTask")},
      fixed, {names, markets, builders}, sqlFor, taskExpandedMapping(), merge);
}

Query<GetJobSiteTasksForJobSiteResult> AppDb::getJobSiteTasksForJobSite(QString jobSiteIdExternal) const {
  auto mapping = readColumns<GetJobSiteTasksForJobSiteResult>([tasks = jobSiteTask_](ColumnReader& r) {
    const JobSiteTaskData t = r.nested(tasks);
    return GetJobSiteTasksForJobSiteResult{t.taskName, t.taskCompletedAt, r.get<col::OptText>("full_name")};
  });
  return Query<GetJobSiteTasksForJobSiteResult>::fromSql(self(), QStringLiteral(R"(
SELECT jst.*, u.full_name
FROM JobSiteTask AS jst
  LEFT JOIN User AS u ON jst.task_completed_by = u.user_id
WHERE job_site_id_external = ?1)"),
                                                         {jobSiteIdExternal},
                                                         {QStringLiteral("User"), QStringLiteral("JobSiteTask")},
                                                         mapping);
}

}  // namespace veltrix::db
