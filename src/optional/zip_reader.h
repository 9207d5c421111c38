#pragma once
// The part of the optional module that unpacks ZIP archives held in memory:
// a cursor over the entries, each read in chunks.

#include <QByteArray>
#include <QString>
#include <QtPlugin>

#include <memory>
#include <optional>

namespace veltrix {

// One open archive; one entry is current at a time.
class ZipArchive {
 public:
  virtual ~ZipArchive() = default;
  // Whether there is a first (next) entry; it becomes the current one.
  virtual bool goToFirst() = 0;
  virtual bool goToNext() = 0;
  virtual QString currentName() const = 0;
  // The size the current entry declares it unpacks to; none when its header
  // cannot be read.
  virtual std::optional<quint64> currentDeclaredSize() = 0;
  // Reading the current entry: open, read until 0 (or less than 0, an
  // error), close. Close tells whether what was read matched its check sum.
  virtual bool openCurrent() = 0;
  virtual qint64 readCurrent(char* into, qint64 most) = 0;
  virtual bool closeCurrent() = 0;
  // False once the archive's own structure has turned out damaged.
  virtual bool isSound() const = 0;
};

class ZipReader {
 public:
  virtual ~ZipReader() = default;
  // Null when `archive` is not a ZIP archive. Any thread.
  virtual std::unique_ptr<ZipArchive> open(const QByteArray& archive) = 0;
};

}  // namespace veltrix

Q_DECLARE_INTERFACE(veltrix::ZipReader, "org.veltrix.ZipReader/1")
