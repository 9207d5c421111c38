// The ZIP part over QuaZip.

#include <QBuffer>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/unzip.h>

#include "optional/parts/optional_parts.h"

namespace veltrix {

namespace {

class QuaZipArchive final : public ZipArchive {
 public:
  explicit QuaZipArchive(const QByteArray& archive) : data_(archive), buffer_(&data_), zip_(&buffer_) {}

  bool open() { return zip_.open(QuaZip::mdUnzip); }
  bool goToFirst() override { return zip_.goToFirstFile(); }
  bool goToNext() override { return zip_.goToNextFile(); }
  QString currentName() const override { return zip_.getCurrentFileName(); }

  std::optional<quint64> currentDeclaredSize() override {
    QuaZipFileInfo64 info;
    if (!zip_.getCurrentFileInfo(&info)) return std::nullopt;
    return info.uncompressedSize;
  }

  bool openCurrent() override {
    // Bound to the entry the cursor stands on; readCurrent and closeCurrent use this object, so
    // they need this call first.
    entry_ = std::make_unique<QuaZipFile>(&zip_);
    return entry_->open(QIODevice::ReadOnly);
  }
  qint64 readCurrent(char* into, qint64 most) override { return entry_->read(into, most); }
  bool closeCurrent() override {
    entry_->close();
    // Asked after close, where the check sum of an entry read to its end is compared, and before
    // the reset destroys the object holding the error.
    const bool intact = entry_->getZipError() == UNZ_OK;
    entry_.reset();
    return intact;
  }
  // Tells a goToNext that ran out of entries, which leaves UNZ_OK, from one that failed.
  bool isSound() const override { return zip_.getZipError() == UNZ_OK; }

 private:
  // Each member works on the one above it, so this order matters for construction and destruction.
  QByteArray data_;
  QBuffer buffer_;
  mutable QuaZip zip_;
  std::unique_ptr<QuaZipFile> entry_;
};

}  // namespace

std::unique_ptr<ZipArchive> openQuaZipArchive(const QByteArray& archive) {
  auto zip = std::make_unique<QuaZipArchive>(archive);
  if (!zip->open()) return nullptr;
  return zip;
}

}  // namespace veltrix
