#pragma once
// The part of the optional module that reads PDF files: their page sizes and
// each page rendered into a picture.

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QtPlugin>

#include <memory>

namespace veltrix {

// One open PDF file.
class PdfFile {
 public:
  virtual ~PdfFile() = default;
  virtual int pageCount() const = 0;
  // In points (1/72 inch).
  virtual QSizeF pagePointSize(int page) const = 0;
  // Null when the page does not render.
  virtual QImage render(int page, QSize size) = 0;
};

class PdfReader {
 public:
  virtual ~PdfReader() = default;
  // Null when the file cannot be read as a PDF. Any thread.
  virtual std::unique_ptr<PdfFile> open(const QString& path) = 0;
};

}  // namespace veltrix

Q_DECLARE_INTERFACE(veltrix::PdfReader, "org.veltrix.PdfReader/1")
