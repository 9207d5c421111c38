/*
 * Copies the name and version QCoreApplication holds at the moment of the call.
 */
#include "platform/app_info.h"

#include <QCoreApplication>

namespace veltrix {

AppInfo AppInfo::fromApplication() {
  return {QCoreApplication::applicationName(), QCoreApplication::applicationVersion()};
}

}  // namespace veltrix
