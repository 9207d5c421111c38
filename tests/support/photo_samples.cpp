/*
 * Writes JPEG, PNG and PDF files for tests to read. writeTestJpeg and writeTestPng let Qt encode a
 * picture held in memory, while writeLargeTestJpeg emits the JPEG itself, block by block, so a
 * huge picture costs only its encoded bytes. Both JPEG writers share the Exif segment, and
 * writeJpegClaimingSize patches the frame header of a small file from the block encoder.
 */
#include "support/photo_samples.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace veltrix::test {

namespace {

// APP1 "Exif" with a big-endian TIFF header and one IFD entry: Orientation.
QByteArray exifSegment(int orientation) {
  QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08", 8);
  tiff += QByteArray("\x00\x01", 2);                          // one entry
  tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8);  // tag 0x0112, SHORT, count 1
  tiff += char(0);
  tiff += char(orientation);
  tiff += QByteArray("\x00\x00", 2);
  tiff += QByteArray("\x00\x00\x00\x00", 4);  // no next IFD
  QByteArray body = QByteArray("Exif\x00\x00", 6) + tiff;
  // The length counts its own two bytes but not the marker: a 26-byte TIFF part and the 6-byte
  // name make 32, so 34 is written.
  const int length = int(body.size()) + 2;
  QByteArray segment("\xff\xe1", 2);
  segment += char((length >> 8) & 0xff);
  segment += char(length & 0xff);
  return segment + body;
}

QByteArray bytesOf(std::initializer_list<char> values) { return QByteArray(values.begin(), qsizetype(values.size())); }

// Big-endian 16-bit value.
void put16(QByteArray& out, int value) {
  out += char((value >> 8) & 0xff);
  out += char(value & 0xff);
}

void putSegment(QByteArray& out, int marker, const QByteArray& body) {
  out += char(0xff);
  out += char(marker);
  put16(out, int(body.size()) + 2);
  out += body;
}

// Entropy-coded bits, with a zero stuffed after every 0xFF byte.
class BitWriter {
 public:
  explicit BitWriter(QByteArray& out) : out_(out) {}
  void put(std::uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) {
      byte_ = std::uint8_t((byte_ << 1) | ((code >> i) & 1));
      if (++filled_ == 8) emit();
    }
  }
  // Pads the last byte with one bits, as JPEG asks; if the last byte is already complete, nothing
  // is added.
  void finish() {
    while (filled_ != 0) put(1, 1);
  }

 private:
  void emit() {
    out_ += char(byte_);
    // Without the extra zero a decoder would read 0xFF and the next byte as a marker.
    if (byte_ == 0xff) out_ += char(0);
    byte_ = 0;
    filled_ = 0;
  }
  QByteArray& out_;
  std::uint8_t byte_ = 0;
  int filled_ = 0;
};

// The standard luminance DC table's code lengths per category 0-11.
constexpr int kDcLengths[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};

struct HuffCode {
  std::uint32_t code;
  int length;
};

// Builds canonical codes: count up within a length, then shift left for the next. That gives 00
// for category 0, 010 to 110 for 1 to 5, 1110 for 6, and so on up to nine bits for 11, so the
// index is the category.
std::vector<HuffCode> dcCodes() {
  std::vector<HuffCode> codes;
  std::uint32_t code = 0;
  for (int length = 1; length <= 16; ++length) {
    for (int i = 0; i < kDcLengths[length - 1]; ++i) codes.push_back({code++, length});
    code <<= 1;
  }
  return codes;
}

// One flat 8x8 block of sample `value`: only its DC coefficient, as the
// difference to the previous block of the component, then end-of-block.
void putFlatBlock(BitWriter& bits, const std::vector<HuffCode>& dc, int value, int& previous) {
  // Value 118 after a previous 0 gives a coefficient and difference of -80, which is category 7,
  // as 80 needs seven bits. A negative difference is stored less one: the low seven bits of -81
  // are 47. Samples of 0 to 255 keep differences within 2040, so category 11 is the highest
  // needed.
  const int coefficient = 8 * (value - 128);  // quantised by 1
  int diff = coefficient - previous;
  previous = coefficient;
  int category = 0;
  for (int magnitude = diff < 0 ? -diff : diff; magnitude > 0; magnitude >>= 1) ++category;
  bits.put(dc[std::size_t(category)].code, dc[std::size_t(category)].length);
  if (category > 0) bits.put(std::uint32_t(diff < 0 ? diff - 1 : diff) & ((1u << category) - 1), category);
  bits.put(0, 1);  // end of block: the one code of the AC table
}

std::array<int, 3> toYCbCr(QColor c) {
  const double r = c.red(), g = c.green(), b = c.blue();
  // Clamping matters for pure colours: red 255 gives a Cr of 255.5, which rounds to 256.
  const auto clamp = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
  return {clamp(0.299 * r + 0.587 * g + 0.114 * b), clamp(128 - 0.168736 * r - 0.331264 * g + 0.5 * b),
          clamp(128 + 0.5 * r - 0.418688 * g - 0.081312 * b)};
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
  // The right half takes the rest, so an odd width leaves no gap: 5 splits into 2 and 3.
  painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), right);
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "jpg", 90)) throw std::runtime_error("cannot encode test JPEG");
  // Offset 2 is just after the start-of-image marker, ahead of the encoder's own segments.
  if (exifOrientation > 0) bytes.insert(2, exifSegment(exifOrientation));
  writeBytes(path, bytes);
}

// Width and height go into 16-bit fields, so neither may exceed 65535. A size that is no multiple
// of eight is coded in whole blocks, and the decoder drops the surplus.
void writeLargeTestJpeg(const QString& path, QSize size, int exifOrientation, QColor left, QColor right) {
  QByteArray out("\xff\xd8", 2);
  if (exifOrientation > 0) out += exifSegment(exifOrientation);
  putSegment(out, 0xdb, QByteArray(1, 0) + QByteArray(64, 1));  // table 0: every step 1
  QByteArray frame(1, 8);
  put16(frame, size.height());
  put16(frame, size.width());
  frame += char(3);
  for (char id : {1, 2, 3}) frame += bytesOf({id, 0x11, 0});
  putSegment(out, 0xc0, frame);
  QByteArray dcTable(1, 0x00);
  // dcCodes() works from these same counts, so the declared table and the written codes agree.
  for (int n : kDcLengths) dcTable += char(n);
  for (char symbol = 0; symbol < 12; ++symbol) dcTable += symbol;
  putSegment(out, 0xc4, dcTable);
  QByteArray acTable(1, 0x10);
  acTable += char(1);  // one code of length 1: end-of-block
  acTable += QByteArray(15, 0);
  acTable += char(0);
  putSegment(out, 0xc4, acTable);
  QByteArray scan(1, 3);
  for (char id : {1, 2, 3}) scan += bytesOf({id, 0});
  scan += QByteArray("\x00\x3f\x00", 3);
  putSegment(out, 0xda, scan);

  const int blocksWide = (size.width() + 7) / 8;
  const int blocksHigh = (size.height() + 7) / 8;
  const auto leftValues = toYCbCr(left);
  const auto rightValues = toYCbCr(right);
  const auto dc = dcCodes();
  // An unchanged block takes three bits, so the three components need nine bits per position, and
  // two bytes leave room.
  out.reserve(out.size() + qsizetype(blocksWide) * blocksHigh * 2);
  BitWriter bits(out);
  int previous[3] = {0, 0, 0};
  for (int y = 0; y < blocksHigh; ++y) {
    for (int x = 0; x < blocksWide; ++x) {
      // The block's left edge decides its colour, so the border can fall right of the middle: at
      // width 100 the block from 48 to 55 is still left.
      const auto& values = x * 8 < size.width() / 2 ? leftValues : rightValues;
      for (int c = 0; c < 3; ++c) putFlatBlock(bits, dc, values[std::size_t(c)], previous[c]);
    }
  }
  bits.finish();
  out += QByteArray("\xff\xd9", 2);
  writeBytes(path, out);
}

void writeJpegClaimingSize(const QString& path, QSize claimed) {
  writeLargeTestJpeg(path, {64, 64});
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) throw std::runtime_error("cannot open test JPEG");
  QByteArray bytes = file.readAll();
  const qsizetype frame = bytes.indexOf(QByteArray("\xff\xc0", 2));
  if (frame < 0) throw std::runtime_error("test JPEG without a frame header");
  QByteArray dims;
  put16(dims, claimed.height());
  put16(dims, claimed.width());
  // Marker, length and precision take five bytes, then come height and width, two each. The new
  // bytes are as many as the old, so rewriting from the start leaves no old tail. The scan still
  // holds only 64x64 pixels.
  bytes.replace(frame + 5, 4, dims);
  file.seek(0);
  file.write(bytes);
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
    // The size is set before its page starts: ahead of begin() for the first and of newPage() for
    // the others.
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
