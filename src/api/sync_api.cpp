#include "api/sync_api.h"

#include "api/endpoint_support.h"
#include "api/wire_codec.h"
#include "model/sync_response.h"

namespace veltrix::api {

QCoro::Task<ApiResponse<SyncResponse>> SyncApi::fetch(std::optional<Timestamp> lastUpdate) {
  detail::Call call("GET", QStringLiteral("/sync/fetch"));
  if (lastUpdate) call.query(QStringLiteral("last_update"), detail::queryTimestamp(*lastUpdate));
  auto sending = client_->fetch(call.take());
  co_return detail::decodeObject<SyncResponse>(co_await std::move(sending));
}

QCoro::Task<ApiResponse<JsonValue>> SyncApi::ack(wire::List<std::int64_t> syncKeys) {
  detail::Call call("POST", QStringLiteral("/sync/ack"));
  call.json([&] { return detail::writeArray(syncKeys); });
  auto sending = client_->fetch(call.take());
  co_return detail::decodeJsonValue(co_await std::move(sending));
}

}  // namespace veltrix::api
