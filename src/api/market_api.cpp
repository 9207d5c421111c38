/*
 * Creates a market with a POST that carries the name as a query parameter, and reads the answer as
 * a MarketResult.
 */
#include "api/market_api.h"

#include "api/endpoint_support.h"
#include "api/wire_codec.h"
#include "model/market_result.h"

namespace veltrix::api {

QCoro::Task<ApiResponse<MarketResult>> MarketApi::newMarket(QString marketName) {
  detail::Call call("POST", QStringLiteral("/market/new"));
  call.query(QStringLiteral("market_name"), marketName);
  return detail::send<MarketResult>(*client_, std::move(call));
}

}  // namespace veltrix::api
