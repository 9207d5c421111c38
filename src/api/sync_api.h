/*
 * Pairs the two halves of a sync: fetch obtains a SyncResponse, optionally with a last-update
 * time, and ack reports sync keys back. Nothing here links the two, so their order is left to the
 * caller.
 */
#pragma once
// Endpoints of synchronisation.

#include "api/api_response.h"
#include "api/http_types.h"
#include "model/timestamp.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace veltrix {
namespace wire {
// The parameter list has to agree with the one in the template's definition.
template <class T>
class List;
}  // namespace wire
class SyncResponse;
}  // namespace veltrix

namespace veltrix::api {

class HttpClient;

class SyncApi {
 public:
  explicit SyncApi(HttpClient& client) : client_(&client) {}

  // GET "/sync/fetch"
  QCoro::Task<ApiResponse<SyncResponse>> fetch(std::optional<Timestamp> lastUpdate = std::nullopt);
  // POST "/sync/ack"
  QCoro::Task<ApiResponse<JsonValue>> ack(wire::List<std::int64_t> syncKeys);

 private:
  HttpClient* client_;
};

}  // namespace veltrix::api
