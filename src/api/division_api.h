/*
 * Declares the calls for divisions, the markets attached to them and the triggers of job-site
 * tasks. Arguments are taken by value, so the caller's own objects are not needed once a method
 * has returned. Each result is a task that gives an ApiResponse; the two deletes ask for a
 * JsonValue, where the other calls name a model class or a list of one.
 */
#pragma once
// Endpoints of divisions, their markets and job-site task triggers.

#include "api/api_response.h"
#include "api/http_types.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace veltrix {
namespace wire {
// Incomplete types are enough to declare the methods; building a DivisionUpdate or reading a
// result needs the header of that type.
template <class T>
class List;
}  // namespace wire
class DivisionMarketResult;
class DivisionResult;
class DivisionUpdate;
class JobSiteTaskName;
class JobSiteTaskTrigger;
class JobSiteTaskTriggerCreate;
class JobSiteTaskTriggerResult;
class JobSiteTaskTriggerUpdate;
}  // namespace veltrix

namespace veltrix::api {

class HttpClient;

class DivisionApi {
 public:
  explicit DivisionApi(HttpClient& client) : client_(&client) {}

  // POST "/division/new"
  QCoro::Task<ApiResponse<DivisionResult>> newDivision(QString divisionName);
  // POST "/division/update"
  QCoro::Task<ApiResponse<DivisionResult>> updateDivision(DivisionUpdate update);
  // POST "/division/market/add"
  QCoro::Task<ApiResponse<DivisionMarketResult>> addDivisionMarket(std::int64_t divisionId, std::int64_t marketId);
  // POST "/division/market/delete"
  QCoro::Task<ApiResponse<JsonValue>> deleteDivisionMarket(std::int64_t divisionMarketId);
  // GET "/division/triggers/jobsite/names"
  QCoro::Task<ApiResponse<wire::List<JobSiteTaskName>>> getJobSiteTaskNames();
  // GET "/division/triggers/jobsite"
  QCoro::Task<ApiResponse<wire::List<JobSiteTaskTrigger>>> getJobSiteTaskTriggers(std::int64_t divisionId);
  // POST "/division/triggers/jobsite/add"
  QCoro::Task<ApiResponse<JobSiteTaskTriggerResult>> addJobSiteTaskTrigger(JobSiteTaskTriggerCreate trigger);
  // POST "/division/triggers/jobsite/update"
  QCoro::Task<ApiResponse<JobSiteTaskTriggerResult>> updateJobSiteTaskTrigger(JobSiteTaskTriggerUpdate trigger);
  // POST "/division/triggers/jobsite/delete"
  QCoro::Task<ApiResponse<JsonValue>> deleteJobSiteTaskTrigger(std::int64_t jobSiteTaskTriggerId);

 private:
  // Set from a reference and not owned: the client must outlive this object.
  HttpClient* client_;
};

}  // namespace veltrix::api
