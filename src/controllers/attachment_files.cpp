#include "controllers/attachment_files.h"

#include "core/owner_only.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace veltrix {

void writeFileReplacing(const QString& path, const QByteArray& bytes) {
  if (!makeOwnerOnlyFolder(QFileInfo(path).absolutePath()))
    throw std::runtime_error("Cannot create the folder of " + path.toStdString());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnlyFile) || file.write(bytes) != bytes.size() ||
      !file.commit())
    throw std::runtime_error("Cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

}  // namespace veltrix
