/*
 * Fetches dashboard activity and reports with GET requests. Two methods have the answer read into
 * model types, and the other two return it as raw bytes for the caller to store or open.
 */
#include "api/reports_api.h"

#include "api/endpoint_support.h"
#include "api/wire_codec.h"
#include "model/activity_summary.h"
#include "model/lot_stage_snapshot_header.h"

namespace veltrix::api {

QCoro::Task<ApiResponse<ActivitySummary>> ReportsApi::getActivity() {
  return detail::send<ActivitySummary>(*client_, detail::Call("GET", QStringLiteral("/reports/dashboard/activity")));
}

QCoro::Task<ApiResponse<QByteArray>> ReportsApi::getLotDetailReport() {
  detail::Call call("GET", QStringLiteral("/reports/lot_detail"));
  // Goes together with the QByteArray answer type; the methods that return model types leave it
  // out.
  call.bytes();
  return detail::send<QByteArray>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<QByteArray>> ReportsApi::getLotStageReport(std::optional<std::int64_t> lssHeaderId) {
  detail::Call call("GET", QStringLiteral("/reports/lot_stage"));
  // The optional is handed to query whole, with no branch here for an empty one, so leaving the id
  // out takes the same path.
  call.query(QStringLiteral("lss_header_id"), lssHeaderId).bytes();
  return detail::send<QByteArray>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<wire::List<LotStageSnapshotHeader>>> ReportsApi::getLotStageSnapshotList() {
  return detail::send<wire::List<LotStageSnapshotHeader>>(
      *client_, detail::Call("GET", QStringLiteral("/reports/lot_stage/snapshot/list")));
}

}  // namespace veltrix::api
