#include "controllers/sync_fetch.h"

#include "api/http_client.h"
#include "api/veltrix_api.h"
#include "controllers/background.h"
#include "model/serializers.h"
#include "model/sync_response.h"

#include <stdexcept>

namespace veltrix {

namespace {

std::shared_ptr<const SyncResponse> decode(const QByteArray& body) {
  if (body.trimmed().isEmpty()) throw std::runtime_error("The sync answer has no body");
  auto answer = std::make_shared<SyncResponse>(
      standardSerializers().fromText<SyncResponse>(std::string_view(body.constData(), std::size_t(body.size()))));
  return answer;
}

}  // namespace

QCoro::Task<std::shared_ptr<const SyncResponse>> fetchSyncAnswer(api::VeltrixApi& api,
                                                                 std::optional<Timestamp> lastUpdate) {
  api::RequestOptions options;
  options.method = "GET";
  options.path = QStringLiteral("/sync/fetch");
  // The wire text of a UTC instant, as the date-time serializer writes it.
  if (lastUpdate) options.query.append({QStringLiteral("last_update"), lastUpdate->toUtc().toIsoString()});
  options.responseType = api::ResponseType::Bytes;
  options.maxAnswerBytes = api::kMaxSyncAnswerBytes;
  auto sending = api.client().fetch(std::move(options));
  auto http = std::make_shared<const api::HttpResponse>(co_await std::move(sending));
  // The body goes with the worker, so it is freed there too.
  auto decoding = computeInBackground<std::shared_ptr<const SyncResponse>>(
      [http = std::move(http)] { return decode(http->body); });
  co_return co_await std::move(decoding);
}

}  // namespace veltrix
