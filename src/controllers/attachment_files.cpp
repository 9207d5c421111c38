#include "controllers/attachment_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace veltrix {

void writeFileReplacing(const QString& path, const QByteArray& bytes) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath()))
    throw std::runtime_error("Cannot create the folder of " + path.toStdString());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw std::runtime_error("Cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

}  // namespace veltrix
