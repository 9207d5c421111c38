#include "api/reports_api.h"

#include "api/endpoint_support.h"
#include "api/wire_codec.h"
#include "model/activity_summary.h"
#include "model/lot_stage_snapshot_header.h"

namespace veltrix::api {

QCoro::Task<ApiResponse<ActivitySummary>> ReportsApi::getActivity() {
  detail::Call call("GET", QStringLiteral("/reports/dashboard/activity"));
  auto sending = client_->fetch(call.take());
  co_return detail::decodeObject<ActivitySummary>(co_await std::move(sending));
}

QCoro::Task<ApiResponse<QByteArray>> ReportsApi::getLotDetailReport() {
  detail::Call call("GET", QStringLiteral("/reports/lot_detail"));
  call.bytes();
  auto sending = client_->fetch(call.take());
  co_return detail::decodeBytes(co_await std::move(sending));
}

QCoro::Task<ApiResponse<QByteArray>> ReportsApi::getLotStageReport(std::optional<std::int64_t> lssHeaderId) {
  detail::Call call("GET", QStringLiteral("/reports/lot_stage"));
  call.query(QStringLiteral("lss_header_id"), lssHeaderId);
  call.bytes();
  auto sending = client_->fetch(call.take());
  co_return detail::decodeBytes(co_await std::move(sending));
}

QCoro::Task<ApiResponse<wire::List<LotStageSnapshotHeader>>> ReportsApi::getLotStageSnapshotList() {
  detail::Call call("GET", QStringLiteral("/reports/lot_stage/snapshot/list"));
  auto sending = client_->fetch(call.take());
  co_return detail::decodeObject<wire::List<LotStageSnapshotHeader>>(co_await std::move(sending));
}

}  // namespace veltrix::api
