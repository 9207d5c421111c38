#pragma once
// Addresses and identifiers fixed when the program is built (CMake cache
// variables, see src/platform/CMakeLists.txt). An empty value switches the
// feature that needs it off.

#include <QString>

namespace veltrix {

struct BuildSettings {
  // Directory sign-in (OAuth 2.0 authorisation code with PKCE).
  QString directoryAuthorizationUrl;
  QString directoryTokenUrl;
  QString directoryClientId;
  // Port of the loopback redirect; 0 picks a free one.
  quint16 directoryRedirectPort = 0;
  // The crash-report service's address (with its public key).
  QString crashReportAddress;
  // The appcast feed of update checks.
  QString updateFeedUrl;
};

const BuildSettings& buildSettings();

}  // namespace veltrix
