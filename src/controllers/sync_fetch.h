#pragma once
// The sync fetch, with its answer decoded away from the UI thread while it
// arrives: a first sync brings hundreds of thousands of records, whose
// decoding and freeing would otherwise freeze the window, and whose text,
// held whole, would double the memory the sync needs.

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace veltrix {
class SyncResponse;
class SyncStream;
class Timestamp;
namespace api {
class BodyPipe;
class VeltrixApi;
}  // namespace api

// GET "/sync/fetch", with "last_update" when a server time is given; the
// body of a successful answer goes to `body` as it arrives. Ends the body
// once the call is over: finished when it succeeded, failed when it failed,
// with the client's error.
QCoro::Task<> fetchSyncBody(api::VeltrixApi& api, std::optional<Timestamp> lastUpdate,
                            std::shared_ptr<api::BodyPipe> body);

// Decodes the body through `stream` on a thread of its own as it arrives. Fails
// as SyncStream::decode fails; a failed decoding stops reading the body, and
// the call ends without reading what is left.
QCoro::Task<std::shared_ptr<const SyncResponse>> decodeSyncAnswer(std::shared_ptr<SyncStream> stream,
                                                                  std::shared_ptr<api::BodyPipe> body);

}  // namespace veltrix
