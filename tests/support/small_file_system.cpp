/*
 * Mounts a size-limited tmpfs on a temporary folder and fills it with one file until a write
 * fails.
 */
#include "support/small_file_system.h"

#include <QFile>

#include <sys/mount.h>

namespace veltrix::test {

namespace {
const QString kFiller = QStringLiteral(".filler");
}

SmallFileSystem::SmallFileSystem(std::int64_t bytes) {
  if (!folder_.isValid()) return;
  const QByteArray target = folder_.path().toLocal8Bit();
  const QByteArray options = "size=" + QByteArray::number(qint64(bytes)) + ",mode=0700";
  mounted_ = ::mount("tmpfs", target.constData(), "tmpfs", 0, options.constData()) == 0;
}

SmallFileSystem::~SmallFileSystem() {
  // Runs before folder_ is destroyed, so its removal meets a plain folder; MNT_DETACH lets the
  // unmount succeed while files are still open.
  if (mounted_) ::umount2(folder_.path().toLocal8Bit().constData(), MNT_DETACH);
}

void SmallFileSystem::fill() {
  QFile filler(filePath(kFiller));
  if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return;
  const QByteArray block(4096, 'x');
  while (filler.write(block) > 0) {}
}

void SmallFileSystem::free() { QFile::remove(filePath(kFiller)); }

}  // namespace veltrix::test
