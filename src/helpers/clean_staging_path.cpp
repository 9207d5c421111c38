/*
 * Waits, takes one listing of a folder and deletes what that listing holds.
 */
#include "helpers/clean_staging_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

#include <qcoro/qcorotimer.h>

namespace veltrix {

// The folder is taken by value because the coroutine suspends at once and may outlive the caller's
// string.
QCoro::Task<> cleanStagingPath(QString stagingFolder, std::chrono::milliseconds delay) {
  co_await QCoro::sleepFor(delay);
  QDir dir(stagingFolder);
  // Without the Hidden and System filters such entries would be left behind.
  const auto entries =
      dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
  for (const QFileInfo& entry : entries) {
    // A link is removed itself, never followed.
    const bool deleted =
        entry.isDir() && !entry.isSymLink() ? dir.rmdir(entry.fileName()) : QFile::remove(entry.filePath());
    if (!deleted)
      throw std::runtime_error("Could not delete " + QDir::toNativeSeparators(entry.filePath()).toStdString());
  }
}

}  // namespace veltrix
