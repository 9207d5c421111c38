#pragma once
// The sync fetch with its answer decoded away from the UI thread: a first
// sync brings hundreds of thousands of records, whose decoding and freeing
// would otherwise freeze the window.

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace veltrix {
class SyncResponse;
class Timestamp;
namespace api {
class VeltrixApi;
}

// GET "/sync/fetch", with "last_update" when a server time is given. Fails
// with the client's error, or with wire::DeserializationError for an answer
// that does not decode; an answer without a body fails too.
QCoro::Task<std::shared_ptr<const SyncResponse>> fetchSyncAnswer(api::VeltrixApi& api,
                                                                 std::optional<Timestamp> lastUpdate);

}  // namespace veltrix
