// The PDF part over Qt Pdf.

#include <QPdfDocument>

#include "optional/parts/optional_parts.h"

namespace veltrix {

namespace {

class QtPdfFile final : public PdfFile {
 public:
  // A damaged file, or one that needs a password, gives another value and so counts as not loaded.
  bool load(const QString& path) { return document_.load(path) == QPdfDocument::Error::None; }
  int pageCount() const override { return document_.pageCount(); }
  QSizeF pagePointSize(int page) const override { return document_.pagePointSize(page); }
  QImage render(int page, QSize size) override { return document_.render(page, size); }

 private:
  QPdfDocument document_;
};

}  // namespace

std::unique_ptr<PdfFile> openQtPdfFile(const QString& path) {
  auto file = std::make_unique<QtPdfFile>();
  // A failed load destroys the object here, so a caller never holds a file without a loaded
  // document.
  if (!file->load(path)) return nullptr;
  return file;
}

}  // namespace veltrix
