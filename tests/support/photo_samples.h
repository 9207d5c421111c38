#pragma once
// Real picture and PDF files for the photo pipeline's tests and benchmark:
// JPEGs of a given size (optionally with an EXIF orientation tag) and PDFs
// with pages of given sizes in points.

#include <QColor>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <vector>

namespace veltrix::test {

// A JPEG of `size`: left half `left`, right half `right`. With `exifOrientation`
// (1-8) an EXIF APP1 segment carrying that orientation is written.
void writeTestJpeg(const QString& path, QSize size, int exifOrientation = 0, QColor left = Qt::red,
                   QColor right = Qt::blue);
// The same picture at camera sizes, written straight as JPEG data (every 8x8
// block one flat colour) without a picture of that size in memory: a
// 12000x9000 file takes milliseconds and about 2 MB.
void writeLargeTestJpeg(const QString& path, QSize size, int exifOrientation = 0, QColor left = Qt::red,
                        QColor right = Qt::blue);
// A small JPEG whose header claims `claimed` pixels.
void writeJpegClaimingSize(const QString& path, QSize claimed);
// A PNG of `size` in one colour.
void writeTestPng(const QString& path, QSize size, QColor colour = Qt::darkGreen);
// A PDF with one page per entry (size in points), each with a line of text.
void writeTestPdf(const QString& path, const std::vector<QSizeF>& pagePoints);

inline const QSizeF kLetterPoints{612, 792};

}  // namespace veltrix::test
