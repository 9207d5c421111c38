#pragma once
// Where the service is and how this build names its platform.

#include <QString>

#include <optional>

namespace veltrix::api {

// The platform token of the x-veltrix-version header.
#if defined(Q_OS_WIN) || defined(_WIN32)
inline constexpr const char kPlatformToken[] = "windows";
#elif defined(__APPLE__)
inline constexpr const char kPlatformToken[] = "macos";
#else
inline constexpr const char kPlatformToken[] = "linux";
#endif

// The built-in service address (a build setting).
QString defaultServiceAddress();
// A replacement address: the environment variable VELTRIX_API_URL, else the
// build setting VELTRIX_API_URL_OVERRIDE; absent when neither is set.
std::optional<QString> basePathOverride();
// The override when set, else the built-in address.
QString serviceAddress();

}  // namespace veltrix::api
