/*
 * Reads a volume's available bytes without suspending; an invalid volume counts as -1, so either
 * failure raises the same error.
 */
#include "platform/free_space.h"

#include <QStorageInfo>

namespace veltrix {

QCoro::Task<std::int64_t> SystemFreeSpace::freeBytes(QString path) {
  QStorageInfo storage(path);
  storage.refresh();
  const qint64 available = storage.isValid() ? storage.bytesAvailable() : -1;
  if (available < 0) throw FreeSpaceError("Cannot read the free space of " + path.toStdString());
  co_return available;
}

}  // namespace veltrix
