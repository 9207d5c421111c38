/*
 * Picks the service address at each call, so a changed environment variable counts from the next
 * call on. The environment goes before the build's override, and the built-in address comes last.
 */
#include "api/api_config.h"

#include <QtGlobal>

#ifndef VELTRIX_DEFAULT_API_URL
// Must be a quoted literal, since QStringLiteral takes no other expression.
#define VELTRIX_DEFAULT_API_URL "https://api.veltrix.app:8700/v1"
#endif
#ifndef VELTRIX_API_URL_OVERRIDE
#define VELTRIX_API_URL_OVERRIDE ""
#endif

namespace veltrix::api {

QString defaultServiceAddress() { return QStringLiteral(VELTRIX_DEFAULT_API_URL); }

std::optional<QString> basePathOverride() {
  // Trimming makes a variable of spaces alone count as unset.
  const QString fromEnvironment = qEnvironmentVariable("VELTRIX_API_URL").trimmed();
  if (!fromEnvironment.isEmpty()) return fromEnvironment;
  const QString built = QStringLiteral(VELTRIX_API_URL_OVERRIDE);
  if (!built.isEmpty()) return built;
  return std::nullopt;
}

QString serviceAddress() { return basePathOverride().value_or(defaultServiceAddress()); }

}  // namespace veltrix::api
