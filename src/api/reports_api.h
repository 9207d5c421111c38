#pragma once
// Endpoints of dashboard activity and report workbooks.

#include "api/api_response.h"
#include "api/http_types.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace veltrix {
namespace wire {
template <class T>
class List;
}  // namespace wire
class ActivitySummary;
class LotStageSnapshotHeader;
}  // namespace veltrix

namespace veltrix::api {

class HttpClient;

class ReportsApi {
 public:
  explicit ReportsApi(HttpClient& client) : client_(&client) {}

  // GET "/reports/dashboard/activity"
  QCoro::Task<ApiResponse<ActivitySummary>> getActivity();
  // GET "/reports/lot_detail"
  QCoro::Task<ApiResponse<QByteArray>> getLotDetailReport();
  // GET "/reports/lot_stage"
  QCoro::Task<ApiResponse<QByteArray>> getLotStageReport(std::optional<std::int64_t> lssHeaderId = std::nullopt);
  // GET "/reports/lot_stage/snapshot/list"
  QCoro::Task<ApiResponse<wire::List<LotStageSnapshotHeader>>> getLotStageSnapshotList();

 private:
  HttpClient* client_;
};

}  // namespace veltrix::api
