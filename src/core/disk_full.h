#pragma once
// A write refused because the disk holding the user's data is full: the
// database's SQLITE_FULL and a file write that ran out of space become the one
// error DiskFullError, recognised here. It is no fault of the program: the
// user is told in plain words (kDiskFullMessage), the work stops cleanly and
// is tried again later, and no crash report is made of it.

#include <QByteArray>
#include <QFileDevice>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <stdexcept>

namespace veltrix {

class DiskFullError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file could not be written for another reason than a full disk.
class FileWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr char kDiskFullMessage[] = "The disk is full. Free some space on it and try again.";

bool isDiskFull(std::exception_ptr error);
// kDiskFullMessage for a full disk, else `fallback`: what a refused edit tells the user.
QString refusalMessage(std::exception_ptr error, const QString& fallback);

// Whether a file's error says the device has no room left (Qt reports
// ENOSPC on a write as a resource error).
bool isOutOfSpace(const QFileDevice& file);
// Writes all of `bytes`, going on after a short write, so that running out
// of space shows as the device's error rather than a silent cut. Throws
// DiskFullError or FileWriteError naming `what`.
void writeAll(QFileDevice& file, const QByteArray& bytes, const QString& what);
// The error for a failed write or commit of `file`.
[[noreturn]] void throwWriteFailure(const QFileDevice& file, const QString& what);

// Where background work (sync, downloads, the outbox) says that the disk is
// full, and where it says that it wrote again. The disk counts as full while
// any place that found it full has not written since, or until the disk is
// measured with room again: the window keeps saying so all that time (the
// application connects to it), and the user is
// alerted once each time it turns full, however often each run hits it again.
// One per program, on the UI thread.
class DiskFullNotices : public QObject {
  Q_OBJECT
 public:
  static DiskFullNotices& instance();
  // Logs the error and marks `where` as finding the disk full; the first such
  // place tells the user (kDiskFullMessage).
  void post(const QString& where, std::exception_ptr error);
  // The work at `where` wrote what it had to: it no longer finds the disk full.
  void recovered(const QString& where);
  // The disk was measured with room again: no place counts it full any
  // more (work that still finds it full says so anew).
  void spaceReturned();
  // What a failed write by the user tells them: kDiskFullMessage for a full
  // disk, which is also posted for `where`, else `fallback`.
  QString tell(const QString& where, std::exception_ptr error, const QString& fallback);
  bool isFull() const { return !places_.isEmpty(); }
  // Forgets every place that found the disk full, without a signal (tests).
  void forgetFailures() { places_.clear(); }

 Q_SIGNALS:
  // The disk turned full: what to tell the user.
  void posted(const QString& message);
  // The disk turned full, or every place wrote again.
  void fullChanged(bool full);

 private:
  QStringList places_;
};

}  // namespace veltrix
