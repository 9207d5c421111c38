/*
 * Turns the build's macros into one constant object, made on the first call.
 */
#include "platform/build_settings.h"

#include "build_settings_values.h"

namespace veltrix {

const BuildSettings& buildSettings() {
  // Filled by position: the order must match the struct's members.
  static const BuildSettings settings{
      QStringLiteral(VELTRIX_DIRECTORY_AUTHORIZATION_URL), QStringLiteral(VELTRIX_DIRECTORY_TOKEN_URL),
      QStringLiteral(VELTRIX_DIRECTORY_CLIENT_ID),         static_cast<quint16>(VELTRIX_DIRECTORY_REDIRECT_PORT),
      QStringLiteral(VELTRIX_CRASH_REPORT_ADDRESS),        QStringLiteral(VELTRIX_UPDATE_FEED_URL),
  };
  return settings;
}

}  // namespace veltrix
