#pragma once
// Tells network failures (no connection, time-outs) apart from every other
// failure of a request, so retries and crash reports can treat them apart.

#include <exception>

namespace veltrix::api {

class HttpClientError;

bool isNetworkFailure(const HttpClientError& error);
// False for anything that is not an HTTP client error.
bool isNetworkFailure(const std::exception_ptr& error);

}  // namespace veltrix::api
