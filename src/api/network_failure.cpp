/*
 * Classifies request failures by the wording of their messages. The error's own message is tried
 * first for the two time-out phrases, then the underlying cause, with separate phrases per cause
 * type; whatever matches none does not count as a network failure. The exception_ptr overload
 * reads the client error out of the pointer and applies the same test.
 */
#include "api/network_failure.h"

#include "api/http_client_error.h"
#include "core/holds_error.h"

namespace veltrix::api {
namespace {

// The comparison is case-sensitive and anchored at the start, so the phrases must keep the exact
// wording of the errors raised; a reworded message would silently stop matching.
bool startsWithAny(const QString& text, std::initializer_list<const char*> prefixes) {
  for (const char* prefix : prefixes)
    if (text.startsWith(QLatin1String(prefix))) return true;
  return false;
}

}  // namespace

bool isNetworkFailure(const HttpClientError& error) {
  if (const auto& message = error.message();
      message && startsWithAny(*message, {"The request connection took longer than", "The request took longer than"}))
    return true;
  const auto& cause = error.cause();
  if (!cause) return false;
  const QString& text = cause->message;
  switch (cause->type) {
    case UnderlyingError::Type::Socket:
      // A refusal may stand anywhere in a socket message: "Connect failed: Connection refused"
      // counts here, while under Os the phrase has to open the text. The missing route is looked
      // for in osMessage, not in the main text.
      return startsWithAny(text, {"Failed host lookup:", "Bad file descriptor", "Read failed",
                                  "The remote computer refused the network connection"}) ||
             text.contains(QLatin1String("Connection refused")) ||
             (cause->osMessage && cause->osMessage->startsWith(QLatin1String("No route to host")));
    case UnderlyingError::Type::HttpProtocol:
      // A connection dropped before the answer, the request sent whole or
      // not, is the network's doing as much as one dropped during it.
      return startsWithAny(text, {"Bad file descriptor", "Write failed", kClosedWhileReceiving, kClosedBeforeHeaders});
    case UnderlyingError::Type::Tls:
      return text.startsWith(QLatin1String("Connection terminated during handshake"));
    case UnderlyingError::Type::Os:
      return startsWithAny(text, {"Connection refused", "Bad file descriptor"});
    case UnderlyingError::Type::Other:
      return false;
  }
  // Reached only when type holds a value that no case names.
  return false;
}

bool isNetworkFailure(const std::exception_ptr& error) {
  return readError<HttpClientError>(
      error, [](const HttpClientError& e) { return isNetworkFailure(e); }, false);
}

}  // namespace veltrix::api
