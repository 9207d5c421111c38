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
  // Unbuffered, so a full disk shows as a short write instead of a cut file.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !file.setPermissions(kOwnerOnlyFile) || file.write(bytes) != bytes.size() ||
      !file.commit())
    throw std::runtime_error("Cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

}  // namespace veltrix
