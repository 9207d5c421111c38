// The sync answer, decoded as an answer of "/sync/fetch" is: bad input fails
// the call with a decoding error, never anything worse.

#include "api/wire_codec.h"
#include "fuzz_support.h"
#include "model/sync_response.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrix;
  api::HttpResponse http;
  http.statusCode = 200;
  http.body = fuzz::bytesOf(data, size);
  try {
    (void)api::detail::decodeAnswer<SyncResponse>(std::move(http));
  } catch (const api::HttpClientError&) {}
  return 0;
}
