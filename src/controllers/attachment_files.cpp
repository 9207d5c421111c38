#include "controllers/attachment_files.h"

#include "core/disk_full.h"
#include "core/owner_only.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace veltrix {

void writeFileReplacing(const QString& path, const QByteArray& bytes) {
  if (!makeOwnerOnlyFolder(QFileInfo(path).absolutePath()))
    throw FileWriteError("Cannot create the folder of " + path.toStdString());
  QSaveFile file(path);
  // Unbuffered, so a full disk shows as a failed write instead of a cut file.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !file.setPermissions(kOwnerOnlyFile))
    throwWriteFailure(file, path);
  writeAll(file, bytes, path);
  if (!file.commit()) throwWriteFailure(file, path);
}

}  // namespace veltrix
