/*
 * Runs the two halves of a sync fetch around one shared pipe. One coroutine sends the GET and lets
 * the answer flow in, while the other decodes from the pipe in the background. Each side tells the
 * other how it ended: the sender finishes or fails the pipe, and a failed decoder stops reading
 * it.
 */
#include "controllers/sync_fetch.h"

#include "api/body_pipe.h"
#include "api/http_client.h"
#include "api/veltrix_api.h"
#include "controllers/background.h"
#include "controllers/sync_stream.h"
#include "model/sync_response.h"

namespace veltrix {

QCoro::Task<> fetchSyncBody(api::VeltrixApi& api, std::optional<Timestamp> lastUpdate,
                            std::shared_ptr<api::BodyPipe> body) {
  api::RequestOptions options;
  options.method = "GET";
  options.path = QStringLiteral("/sync/fetch");
  // The wire text of a UTC instant, as the date-time serializer writes it.
  if (lastUpdate) options.query.append({QStringLiteral("last_update"), lastUpdate->toUtc().toIsoString()});
  options.responseType = api::ResponseType::Bytes;
  options.maxAnswerBytes = api::kMaxSyncAnswerBytes;
  options.bodySink = body;
  // A failed sync attempt is followed by the next one.
  options.sendOnce = true;
  try {
    auto sending = api.client().fetch(std::move(options));
    co_await std::move(sending);
  } catch (...) {
    // Without this, the decoding would go on waiting for bytes that never come.
    body->fail();
    throw;
  }
  body->finish();
}

QCoro::Task<std::shared_ptr<const SyncResponse>> decodeSyncAnswer(std::shared_ptr<SyncStream> stream,
                                                                  std::shared_ptr<api::BodyPipe> body) {
  auto decode = [stream = std::move(stream), body = std::move(body)] {
    try {
      // SyncStream::decode calls this before it joins its reader thread, which may be blocked
      // waiting for more of the body.
      const auto abandon = [&body] { body->stopReading(); };
      return stream->decode(body->stream(), abandon);
    } catch (...) {
      body->stopReading();
      throw;
    }
  };
  auto decoding = computeWaitingInBackground<std::shared_ptr<const SyncResponse>>(std::move(decode));
  co_return co_await std::move(decoding);
}

}  // namespace veltrix
