#include "core/owner_only.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace veltrix {

bool makeOwnerOnlyFolder(const QString& path) {
  // Every level created here is limited, not only the last: "attach/<lot>"
  // must not leave "attach" open. Existing parents are left as they are.
  QStringList missing;
  QString level = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  while (!QFileInfo(level).exists()) {
    missing.prepend(level);
    const QString parent = QFileInfo(level).path();
    if (parent == level) break;
    level = parent;
  }
  if (!QDir().mkpath(path)) return false;
  missing.append(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
  // Windows keeps its own access lists; there the calls change nothing.
  for (const QString& folder : missing) QFile::setPermissions(folder, kOwnerOnlyFolder);
  return true;
}

bool restrictFileToOwner(const QString& path) { return QFile::setPermissions(path, kOwnerOnlyFile); }

}  // namespace veltrix
