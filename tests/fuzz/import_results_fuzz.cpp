// The answer of the CSV lot import and of its check, decoded as the two
// calls decode it; the first byte picks the list form instead, as a stored
// copy would be read.

#include "api/wire_codec.h"
#include "fuzz_support.h"
#include "model/csv_lot_import_results.h"
#include "model/http_validation_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrix;
  if (size < 1) return 0;
  const std::string_view text = fuzz::textOf(data + 1, size - 1);
  if (data[0] & 1) {
    try {
      (void)serializers().fromText<CsvLotImportResults>(text);
    } catch (const wire::Error&) {}
    try {
      (void)serializers().fromText<HTTPValidationError>(text);
    } catch (const wire::Error&) {}
    return 0;
  }
  api::HttpResponse http;
  http.statusCode = 200;
  http.body = QByteArray(text.data(), qsizetype(text.size()));
  try {
    (void)api::detail::decodeAnswer<CsvLotImportResults>(http);
  } catch (const api::HttpClientError&) {}
  try {
    (void)api::detail::decodeAnswer<HTTPValidationError>(std::move(http));
  } catch (const api::HttpClientError&) {}
  return 0;
}
