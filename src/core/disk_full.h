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

#include <cstdint>
#include <exception>
#include <optional>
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

// Where background work (sync, downloads) says that the disk is full: the
// window shows what is posted (the application connects to it). While the
// disk stays full each run hits it again; the user is told at most once in
// kRepeatMillis. One per program, on the UI thread.
class DiskFullNotices : public QObject {
  Q_OBJECT
 public:
  static constexpr std::int64_t kRepeatMillis = 5 * 60 * 1000;
  static DiskFullNotices& instance();
  // Logs the error and tells the user (kDiskFullMessage).
  void post(const QString& where, std::exception_ptr error);
  // Forgets when the user was last told: the next post is shown.
  void forgetLastPost() { lastPosted_.reset(); }

 Q_SIGNALS:
  void posted(const QString& message);

 private:
  std::optional<std::int64_t> lastPosted_;
};

}  // namespace veltrix
