/*
 * Turns failed file writes into typed exceptions and keeps the list of places that found the disk
 * full. That list is the whole state: post() filling an empty one emits posted and
 * fullChanged(true), while recovered() or spaceReturned() emptying it emits fullChanged(false).
 * Errors travel as exception_ptr, so they can be caught first and classified later.
 */
#include "core/disk_full.h"

#include "core/async.h"
#include "core/failure_log.h"
#include "core/holds_error.h"
#include "core/logging.h"

namespace veltrix {

bool isDiskFull(std::exception_ptr error) { return holdsError<DiskFullError>(error); }

QString refusalMessage(std::exception_ptr error, const QString& fallback) {
  return isDiskFull(error) ? QString::fromUtf8(kDiskFullMessage) : fallback;
}

bool isOutOfSpace(const QFileDevice& file) { return file.error() == QFileDevice::ResourceError; }

void throwWriteFailure(const QFileDevice& file, const QString& what) {
  const std::string text = ("Cannot write " + what + ": " + file.errorString()).toStdString();
  if (isOutOfSpace(file)) throw DiskFullError(text);
  throw FileWriteError(text);
}

void writeAll(QFileDevice& file, const QByteArray& bytes, const QString& what) {
  qint64 written = 0;
  while (written < bytes.size()) {
    // A write cut short by a full disk returns what fitted; the next one
    // fails with the device's reason.
    const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
    // Zero counts as a failure too; a device that accepts nothing would otherwise keep this loop
    // spinning.
    if (n <= 0) throwWriteFailure(file, what);
    written += n;
  }
}

DiskFullNotices& DiskFullNotices::instance() {
  static DiskFullNotices notices;
  return notices;
}

void DiskFullNotices::post(const QString& where, std::exception_ptr error) {
  logFailure(logCore, where + QStringLiteral(": the disk is full"), error);
  // A place is listed once, so the single removeOne() in recovered() clears it however often it
  // failed.
  if (places_.contains(where)) return;
  // Read before the append, which makes isFull() true. If "sync" posts and then "outbox", only the
  // first emits.
  const bool wasFull = isFull();
  places_.append(where);
  if (wasFull) return;
  Q_EMIT posted(QString::fromUtf8(kDiskFullMessage));
  Q_EMIT fullChanged(true);
}

void DiskFullNotices::spaceReturned() {
  if (!isFull()) return;
  qCInfo(logCore).noquote() << "Space returned on the disk; it no longer counts as full";
  places_.clear();
  Q_EMIT fullChanged(false);
}

QString DiskFullNotices::tell(const QString& where, std::exception_ptr error, const QString& fallback) {
  if (!isDiskFull(error)) return fallback;
  post(where, error);
  return QString::fromUtf8(kDiskFullMessage);
}

void DiskFullNotices::recovered(const QString& where) {
  // A place that was not listed stops here, so ordinary successes neither log nor signal.
  if (!places_.removeOne(where)) return;
  qCInfo(logCore).noquote() << where + ": wrote again after a full disk";
  if (!isFull()) Q_EMIT fullChanged(false);
}

}  // namespace veltrix
