#include "controllers/sync_fetch.h"

#include "api/http_client.h"
#include "api/veltrix_api.h"
#include "controllers/background.h"
#include "controllers/sync_stream.h"
#include "model/sync_response.h"

namespace veltrix {

QCoro::Task<std::shared_ptr<const api::HttpResponse>> fetchSyncBody(api::VeltrixApi& api,
                                                                   std::optional<Timestamp> lastUpdate) {
  api::RequestOptions options;
  options.method = "GET";
  options.path = QStringLiteral("/sync/fetch");
  // The wire text of a UTC instant, as the date-time serializer writes it.
  if (lastUpdate) options.query.append({QStringLiteral("last_update"), lastUpdate->toUtc().toIsoString()});
  options.responseType = api::ResponseType::Bytes;
  options.maxAnswerBytes = api::kMaxSyncAnswerBytes;
  auto sending = api.client().fetch(std::move(options));
  co_return std::make_shared<const api::HttpResponse>(co_await std::move(sending));
}

QCoro::Task<std::shared_ptr<const SyncResponse>> decodeSyncAnswer(std::shared_ptr<SyncStream> stream,
                                                                  std::shared_ptr<const api::HttpResponse> http) {
  // The only holder of the body is the work itself, which lets go of it
  // before it returns, on the worker.
  auto decode = [stream = std::move(stream), http = std::move(http)]() mutable {
    const std::shared_ptr<const api::HttpResponse> body = std::move(http);
    return stream->decode(body->body);
  };
  auto decoding = computeInBackground<std::shared_ptr<const SyncResponse>>(std::move(decode));
  co_return co_await std::move(decoding);
}

}  // namespace veltrix
