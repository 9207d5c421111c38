/*
 * Takes the storage path from the environment override first, then from the platform's own
 * location, and passes it through one helper that creates the folder or throws; only the Windows
 * documents fallback skips that helper.
 */
#include "core/app_storage_directory.h"

#include "core/owner_only.h"

#include <QDir>
#include <QStandardPaths>

#include <stdexcept>

namespace veltrix {
namespace {

QString created(const QString& path) {
  if (!makeOwnerOnlyFolder(path))
    throw std::runtime_error("Could not create the storage folder " + QDir::toNativeSeparators(path).toStdString());
  return path;
}

}  // namespace

QString getAppStorageDirectory() {
  const QString overridden = qEnvironmentVariable("VELTRIX_DATA_DIR");
  // An override set to an empty string counts as unset. cleanPath tidies the rest, so
  // "/tmp/a/../b/" becomes "/tmp/b".
  if (!overridden.isEmpty()) return created(QDir::cleanPath(overridden));
#ifdef Q_OS_WIN
  if (qEnvironmentVariableIsSet("LOCALAPPDATA")) {
    // A plain concatenation, as earlier versions of the client built it.
    return created(
        QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA") + QStringLiteral("\\Orvell\\Veltrix")));
  }
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
#else
  return created(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                 QStringLiteral("/Orvell/Veltrix"));
#endif
}

}  // namespace veltrix
