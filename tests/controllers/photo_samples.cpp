/*
 * Writes small JPEG, PNG and PDF files whose content is known in advance, so that a test can tell
 * how they were read. The JPEG is encoded in memory, where an Exif segment with the wanted
 * orientation can be spliced in before the bytes go to disk; the pixels themselves are not turned.
 * A file that cannot be encoded or written ends in std::runtime_error.
 */
#include "photo_samples.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <stdexcept>

namespace veltrix::test {

namespace {

// APP1 "Exif" with a big-endian TIFF header and one IFD entry: Orientation.
QByteArray exifSegment(int orientation) {
  // The lengths are given because the literals hold zero bytes, at which a plain C string would
  // end.
  QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08", 8);
  tiff += QByteArray("\x00\x01", 2);                                  // one entry
  tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8);          // tag 0x0112, SHORT, count 1
  // The SHORT fills the front of a four-byte value field: orientation 6 gives 00 06 00 00.
  tiff += char(0);
  tiff += char(orientation);
  tiff += QByteArray("\x00\x00", 2);
  tiff += QByteArray("\x00\x00\x00\x00", 4);                          // no next IFD
  QByteArray body = QByteArray("Exif\x00\x00", 6) + tiff;
  // The length counts its own two bytes but not the marker: 6 + 26 + 2 = 34.
  const int length = int(body.size()) + 2;
  QByteArray segment("\xff\xe1", 2);
  segment += char((length >> 8) & 0xff);
  segment += char(length & 0xff);
  return segment + body;
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    throw std::runtime_error("cannot write test file");
  }
}

}  // namespace

void writeTestJpeg(const QString& path, QSize size, int exifOrientation, QColor left, QColor right) {
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.fillRect(QRect(0, 0, size.width() / 2, size.height()), left);
  painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), right);
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "jpg", 90)) throw std::runtime_error("cannot encode test JPEG");
  // Offset 2 is just behind the JPEG's start-of-image marker.
  if (exifOrientation > 0) bytes.insert(2, exifSegment(exifOrientation));
  writeBytes(path, bytes);
}

void writeTestPng(const QString& path, QSize size, QColor colour) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(colour);
  if (!image.save(path, "png")) throw std::runtime_error("cannot write test PNG");
}

void writeTestPdf(const QString& path, const std::vector<QSizeF>& pagePoints) {
  QPdfWriter writer(path);
  writer.setResolution(72);  // one unit is one point
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter painter;
  for (std::size_t i = 0; i < pagePoints.size(); ++i) {
    // A size applies to pages begun after it, so the first one is set before begin() and later
    // ones before newPage().
    writer.setPageSize(QPageSize(pagePoints[i], QPageSize::Point));
    if (i == 0) {
      if (!painter.begin(&writer)) throw std::runtime_error("cannot write test PDF");
    } else {
      writer.newPage();
    }
    painter.drawText(QPointF(20, 40), QStringLiteral("Page %1").arg(i + 1));
  }
  painter.end();
}

}  // namespace veltrix::test
