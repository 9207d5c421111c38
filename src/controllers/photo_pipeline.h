#pragma once
// Turns picked pictures and dropped PDFs into files a note can carry: each
// picture becomes a JPEG fitted into 2160 px and a WebP thumbnail fitted into
// 160 px (made from that JPEG) in the staging folder; a PDF's first pages
// become PNG pictures first. Pictures are read with their EXIF orientation
// applied. The work runs on a worker thread; callers await it.

#include <QSize>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace veltrix {

// A picture or page that could not be read, converted or written.
class PhotoPipelineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PhotoLimits {
  static constexpr int kImageBox = 2160;
  static constexpr int kThumbnailBox = 160;
  static constexpr int kQuality = 75;
  static constexpr int kPdfPageLongSide = 1500;
  static constexpr int kMaxPdfPages = 5;
};

// The two staged files of one picture.
struct StagedPhoto {
  QString imagePath;      // ".jpg"
  QString thumbnailPath;  // ".webp"
};

// The size of `size` fitted into a square box, keeping its aspect ratio;
// never enlarged.
QSize fitInto(QSize size, int box);
// The pixel size of a PDF page of `points` whose longer side becomes `longSide`.
QSize pdfPageRenderSize(QSizeF points, int longSide = PhotoLimits::kPdfPageLongSide);

// Blocking forms (worker threads, benchmarks). Files go into `stagingFolder`
// under fresh random names. Throw PhotoPipelineError.
StagedPhoto compressPhotoNow(const QString& source, const QString& stagingFolder);
// Every page or none: a failure removes nothing already written but returns no page.
QStringList convertPdfPagesNow(const QString& pdf, const QString& stagingFolder);

// The same on a worker thread.
QCoro::Task<StagedPhoto> compressPhoto(QString source, QString stagingFolder);
// Never fails: an unreadable PDF gives an empty list (logged).
QCoro::Task<QStringList> getConvertedPdfPages(QString pdf, QString stagingFolder);

}  // namespace veltrix
