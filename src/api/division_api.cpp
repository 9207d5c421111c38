/*
 * Turns each division, market and trigger method into one HTTP call. A method builds a
 * detail::Call from verb and path, adds its arguments as query pairs or as a JSON body, and moves
 * the Call into detail::send, whose template argument names the type the answer is decoded to. The
 * methods are not coroutines themselves: the request is composed before they return, and the task
 * handed back is the one from send. An argument that cannot be written is kept in the Call and
 * raised by send.
 */
#include "api/division_api.h"

#include "api/endpoint_support.h"
#include "api/wire_codec.h"
#include "model/division_market_result.h"
#include "model/division_result.h"
#include "model/division_update.h"
#include "model/job_site_task_name.h"
#include "model/job_site_task_trigger.h"
#include "model/job_site_task_trigger_create.h"
#include "model/job_site_task_trigger_result.h"
#include "model/job_site_task_trigger_update.h"

namespace veltrix::api {

QCoro::Task<ApiResponse<DivisionResult>> DivisionApi::newDivision(QString divisionName) {
  detail::Call call("POST", QStringLiteral("/division/new"));
  call.query(QStringLiteral("division_name"), divisionName);
  return detail::send<DivisionResult>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<DivisionResult>> DivisionApi::updateDivision(DivisionUpdate update) {
  detail::Call call("POST", QStringLiteral("/division/update"));
  // json() runs the lambda at once, so its reference to the by-value parameter is not used after
  // this method returns.
  call.json([&] { return detail::writeObject(update); });
  return detail::send<DivisionResult>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<DivisionMarketResult>> DivisionApi::addDivisionMarket(std::int64_t divisionId,
                                                                              std::int64_t marketId) {
  detail::Call call("POST", QStringLiteral("/division/market/add"));
  // The ids travel in the query although this is a POST: addDivisionMarket(7, 3) adds division_id
  // "7", then market_id "3".
  call.query(QStringLiteral("division_id"), divisionId).query(QStringLiteral("market_id"), marketId);
  return detail::send<DivisionMarketResult>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<JsonValue>> DivisionApi::deleteDivisionMarket(std::int64_t divisionMarketId) {
  detail::Call call("POST", QStringLiteral("/division/market/delete"));
  // A single key names the entry to delete; the division_id and market_id pair of
  // addDivisionMarket is not sent here.
  call.query(QStringLiteral("division_market_id"), divisionMarketId);
  return detail::send<JsonValue>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<wire::List<JobSiteTaskName>>> DivisionApi::getJobSiteTaskNames() {
  // There is no query or body to add, so a temporary Call goes straight to send.
  return detail::send<wire::List<JobSiteTaskName>>(
      *client_, detail::Call("GET", QStringLiteral("/division/triggers/jobsite/names")));
}

QCoro::Task<ApiResponse<wire::List<JobSiteTaskTrigger>>> DivisionApi::getJobSiteTaskTriggers(std::int64_t divisionId) {
  // A GET without sendOnce() passes mayGoOutAgain(), which the POST calls of this class do not.
  detail::Call call("GET", QStringLiteral("/division/triggers/jobsite"));
  call.query(QStringLiteral("division_id"), divisionId);
  return detail::send<wire::List<JobSiteTaskTrigger>>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<JobSiteTaskTriggerResult>> DivisionApi::addJobSiteTaskTrigger(
    JobSiteTaskTriggerCreate trigger) {
  detail::Call call("POST", QStringLiteral("/division/triggers/jobsite/add"));
  call.json([&] { return detail::writeObject(trigger); });
  return detail::send<JobSiteTaskTriggerResult>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<JobSiteTaskTriggerResult>> DivisionApi::updateJobSiteTaskTrigger(
    JobSiteTaskTriggerUpdate trigger) {
  detail::Call call("POST", QStringLiteral("/division/triggers/jobsite/update"));
  call.json([&] { return detail::writeObject(trigger); });
  return detail::send<JobSiteTaskTriggerResult>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<JsonValue>> DivisionApi::deleteJobSiteTaskTrigger(std::int64_t jobSiteTaskTriggerId) {
  detail::Call call("POST", QStringLiteral("/division/triggers/jobsite/delete"));
  call.query(QStringLiteral("job_site_task_trigger_id"), jobSiteTaskTriggerId);
  return detail::send<JsonValue>(*client_, std::move(call));
}

}  // namespace veltrix::api
