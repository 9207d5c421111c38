#pragma once
// The sync fetch, with its answer decoded away from the UI thread: a first
// sync brings hundreds of thousands of records, whose decoding and freeing
// would otherwise freeze the window.

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace veltrix {
class SyncResponse;
class SyncStream;
class Timestamp;
namespace api {
struct HttpResponse;
class VeltrixApi;
}  // namespace api

// GET "/sync/fetch", with "last_update" when a server time is given. Fails
// with the client's error.
QCoro::Task<std::shared_ptr<const api::HttpResponse>> fetchSyncBody(api::VeltrixApi& api,
                                                                   std::optional<Timestamp> lastUpdate);

// Decodes the body through `stream` on the thread pool, where the body is
// freed too. Fails as SyncStream::decode fails.
QCoro::Task<std::shared_ptr<const SyncResponse>> decodeSyncAnswer(std::shared_ptr<SyncStream> stream,
                                                                  std::shared_ptr<const api::HttpResponse> http);

}  // namespace veltrix
