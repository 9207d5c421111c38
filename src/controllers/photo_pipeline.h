#pragma once
// Turns picked pictures and dropped PDFs into files a note can carry: each
// picture becomes a JPEG fitted into 2160 px and a WebP thumbnail fitted into
// 160 px (made from that JPEG) in the staging folder; a PDF's first pages
// become PNG pictures first (read by the optional module: without it no PDF
// can be read). Pictures are read with their EXIF orientation
// applied, and decoded no larger than the box needs, so a camera-sized photo
// is never held whole. A picture that cannot be used says why (PhotoFailure).
// The work runs on a worker thread; callers await it.

#include <QSize>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <stdexcept>

namespace veltrix {

// Why a picked picture could not be used; the user is told which.
enum class PhotoFailure {
  none,
  tooLarge,    // decoding it would take more memory than a picture may
  empty,       // a file of no bytes
  notAnImage,  // no picture format reads it
  truncated,   // a JPEG cut off before its end
  diskFull,    // the staged files could not be written: no room
  unreadable,  // anything else: missing, damaged, refused by its decoder
};

// A few words for the failed tile itself.
QString photoFailureLabel(PhotoFailure failure);
// The sentence for the tile's accessible name and tooltip.
QString photoFailureMessage(PhotoFailure failure);
// The failure an error of the pipeline stands for (a full disk included).
PhotoFailure photoFailureOf(std::exception_ptr error);

// A picture or page that could not be read, converted or written.
class PhotoPipelineError : public std::runtime_error {
 public:
  explicit PhotoPipelineError(const std::string& what, PhotoFailure reason = PhotoFailure::unreadable)
      : std::runtime_error(what), reason_(reason) {}
  PhotoFailure reason() const { return reason_; }

 private:
  PhotoFailure reason_;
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
// never enlarged, and never narrower or lower than a pixel.
QSize fitInto(QSize size, int box);
// The pixel size of a PDF page of `points` whose longer side becomes
// `longSide`, each side at least a pixel; empty for a page of no size.
QSize pdfPageRenderSize(QSizeF points, int longSide = PhotoLimits::kPdfPageLongSide);

// Blocking forms (worker threads, benchmarks). Files go into `stagingFolder`
// under fresh random names. Throw PhotoPipelineError, or DiskFullError when
// the staging folder's disk is full; a failed picture leaves no staged file.
StagedPhoto compressPhotoNow(const QString& source, const QString& stagingFolder);
// Every page or none: a failure removes nothing already written but returns no page.
QStringList convertPdfPagesNow(const QString& pdf, const QString& stagingFolder);

// The same on a worker thread, failing with the same errors.
QCoro::Task<StagedPhoto> compressPhoto(QString source, QString stagingFolder);
// Never fails: an unreadable PDF gives an empty list (logged).
QCoro::Task<QStringList> getConvertedPdfPages(QString pdf, QString stagingFolder);

}  // namespace veltrix
