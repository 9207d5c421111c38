/*
 * Offers market creation through a client the caller passes in, with the outcome delivered as a
 * task.
 */
#pragma once
// Endpoints of markets.

#include "api/api_response.h"
#include "api/http_types.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace veltrix {
class MarketResult;
}  // namespace veltrix

namespace veltrix::api {

class HttpClient;

class MarketApi {
 public:
  explicit MarketApi(HttpClient& client) : client_(&client) {}

  // POST "/market/new"
  QCoro::Task<ApiResponse<MarketResult>> newMarket(QString marketName);

 private:
  // Not owned; the client has to live as long as calls are made through it.
  HttpClient* client_;
};

}  // namespace veltrix::api
