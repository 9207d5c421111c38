#pragma once
// The application's name and version as the platform reports them.

#include <QString>

namespace veltrix {

struct AppInfo {
  QString name;
  QString version;

  // From the running application's metadata.
  static AppInfo fromApplication();
};

}  // namespace veltrix
