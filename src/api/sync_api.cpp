/*
 * Fetches sync data and acknowledges it by key. Unlike ack, fetch sets its own limit on the
 * answer's size and asks to be sent once; both settings must be on the Call before it moves into
 * detail::send.
 */
#include "api/sync_api.h"

#include "api/endpoint_support.h"
#include "api/wire_codec.h"
#include "model/sync_response.h"

namespace veltrix::api {

QCoro::Task<ApiResponse<SyncResponse>> SyncApi::fetch(std::optional<Timestamp> lastUpdate) {
  detail::Call call("GET", QStringLiteral("/sync/fetch"));
  // A failed sync attempt is followed by the next one.
  call.query(QStringLiteral("last_update"), lastUpdate).answerLimit(kMaxSyncAnswerBytes).sendOnce();
  return detail::send<SyncResponse>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<JsonValue>> SyncApi::ack(wire::List<std::int64_t> syncKeys) {
  detail::Call call("POST", QStringLiteral("/sync/ack"));
  // The keys are the whole body, an array with no object around it.
  call.json([&] { return detail::writeArray(syncKeys); });
  return detail::send<JsonValue>(*client_, std::move(call));
}

}  // namespace veltrix::api
