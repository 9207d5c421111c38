#include "controllers/photo_pipeline.h"

#include "controllers/attachment_files.h"
#include "controllers/background.h"
#include "controllers/short_id.h"
#include "core/disk_full.h"
#include "core/failure_log.h"
#include "core/holds_error.h"
#include "core/logging.h"
#include "optional/optional_module.h"
#include "optional/pdf_reader.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>

namespace veltrix {

namespace {

QString stagedName(const QString& folder, const char* extension) {
  return QDir(folder).filePath(shortRandomId(kStagedNameLength) + QLatin1String(extension));
}

// Whether a JPEG's markers run on to its end-of-image marker. A file cut off
// (a copy or a download stopped) still decodes, with its missing part grey,
// so the decoder alone would accept it. Data after the end marker (a phone's
// motion clip) is not looked at.
bool reachesJpegEnd(const uchar* p, qint64 n) {
  constexpr uchar kMarker = 0xFF;
  constexpr uchar kStartOfImage = 0xD8;
  constexpr uchar kEndOfImage = 0xD9;
  constexpr uchar kStartOfScan = 0xDA;
  constexpr uchar kStuffed = 0x00;
  const auto isRestart = [](uchar m) { return m >= 0xD0 && m <= 0xD7; };
  const auto nextFF = [&](qint64 from) -> qint64 {
    const void* hit = from < n ? std::memchr(p + from, kMarker, std::size_t(n - from)) : nullptr;
    return hit ? static_cast<const uchar*>(hit) - p : -1;
  };
  if (n < 4 || p[0] != kMarker || p[1] != kStartOfImage) return false;
  qint64 i = 2;
  while (true) {
    i = nextFF(i);
    if (i < 0) return false;
    while (i < n && p[i] == kMarker) ++i;  // fill bytes
    if (i >= n) return false;
    const uchar marker = p[i++];
    if (marker == kEndOfImage) return true;
    if (marker == 0x01 || isRestart(marker)) continue;  // markers without a length
    if (i + 2 > n) return false;
    const qint64 length = (qint64(p[i]) << 8) | p[i + 1];
    if (length < 2 || i + length > n) return false;
    i += length;
    if (marker != kStartOfScan) continue;
    // The coded data runs to the next marker that is neither a stuffed zero
    // nor a restart.
    while (true) {
      i = nextFF(i);
      if (i < 0 || i + 1 >= n) return false;
      const uchar next = p[i + 1];
      if (next == kStuffed || isRestart(next)) {
        i += 2;
      } else if (next == kMarker) {
        ++i;
      } else {
        break;
      }
    }
  }
}

bool isCompleteJpeg(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  if (const uchar* mapped = file.map(0, file.size())) return reachesJpegEnd(mapped, file.size());
  const QByteArray bytes = file.readAll();
  return reachesJpegEnd(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
}

// The size to decode a picture stored as `stored` at, so that upright it
// fits the box: a quarter-turned picture is fitted turned.
QSize decodeTarget(QSize stored, QImageIOHandler::Transformations transformation, int box) {
  const bool turned = transformation.testFlag(QImageIOHandler::TransformationRotate90);
  const QSize fit = fitInto(turned ? stored.transposed() : stored, box);
  return turned ? fit.transposed() : fit;
}

// The pixels a decoder allocates. A JPEG is decoded in eighths of its size,
// the nearest at or above the target; other scaling decoders decode at the
// target; the rest decode the whole picture.
QSize decodedSize(const QByteArray& format, QSize stored, std::optional<QSize> target) {
  if (!target) return stored;
  if (format != "jpeg") return *target;
  const double factor = std::min(double(stored.width()) / target->width(), double(stored.height()) / target->height());
  const int eighths = std::clamp(int(std::ceil(8 / factor)), 1, 8);
  return QSize((stored.width() * eighths + 7) / 8, (stored.height() * eighths + 7) / 8);
}

bool exceedsAllocationLimit(QSize decoded) {
  constexpr qint64 kBytesPerPixel = 4;
  constexpr qint64 kMegabyte = 1024 * 1024;
  const qint64 limit = qint64(QImageReader::allocationLimit()) * kMegabyte;
  return limit > 0 && qint64(decoded.width()) * decoded.height() * kBytesPerPixel > limit;
}

[[noreturn]] void refuse(PhotoFailure reason, const QString& path, const QString& detail) {
  throw PhotoPipelineError((path + ": " + detail).toStdString(), reason);
}

// EXIF orientation applied, so a portrait phone photo stays upright; decoded
// at the size that fits `box`, so a large photo is never held whole.
QImage readOriented(const QString& path, int box) {
  const QFileInfo info(path);
  if (!info.isFile()) refuse(PhotoFailure::unreadable, path, QStringLiteral("no such file"));
  if (info.size() == 0) refuse(PhotoFailure::empty, path, QStringLiteral("the file is empty"));
  QImageReader reader(path);
  reader.setAutoTransform(true);
  if (!reader.canRead()) refuse(PhotoFailure::notAnImage, path, reader.errorString());
  const QByteArray format = reader.format();
  if (format == "jpeg" && !isCompleteJpeg(path)) refuse(PhotoFailure::truncated, path, QStringLiteral("cut off"));
  const QSize stored = reader.size();
  std::optional<QSize> target;
  // A decoder scaling a one-bit picture smoothly loses its two colours (see
  // inFullColour); such a picture is small whole.
  const bool oneBit = reader.imageFormat() == QImage::Format_Mono || reader.imageFormat() == QImage::Format_MonoLSB;
  if (stored.isValid() && !oneBit && reader.supportsOption(QImageIOHandler::ScaledSize)) {
    const QSize wanted = decodeTarget(stored, reader.transformation(), box);
    if (wanted != stored) target = wanted;
  }
  if (target) reader.setScaledSize(*target);
  QImage image = reader.read();
  if (!image.isNull()) return image;
  if (stored.isValid() && exceedsAllocationLimit(decodedSize(format, stored, target))) {
    refuse(PhotoFailure::tooLarge, path, QStringLiteral("%1x%2 pixels").arg(stored.width()).arg(stored.height()));
  }
  refuse(PhotoFailure::unreadable, path, reader.errorString());
}

// JPEG has no alpha: transparent parts (PDF pages, PNGs) become white, not black.
QImage onWhite(const QImage& image) {
  if (!image.hasAlphaChannel()) return image;
  QImage flat(image.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  QPainter painter(&flat);
  painter.drawImage(0, 0, image);
  return flat;
}

// Qt scales a one-bit picture smoothly into black and white, whatever its
// two colours (a green plan came out black): it is brought near `target` by
// its nearest pixels, in its own colours, and then to full colour, so the
// smooth step keeps them; at most twice the target's size is made.
QImage inFullColour(const QImage& image, QSize target) {
  if (image.depth() != 1) return image;
  const QSize near = (target * 2).boundedTo(image.size());
  const QImage reduced =
      near == image.size() ? image : image.scaled(near, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  return reduced.convertToFormat(reduced.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

// Decoded near the box's size, then scaled smoothly the rest of the way.
QImage readFitted(const QString& path, int box) {
  const QImage decoded = readOriented(path, box);
  const QSize target = fitInto(decoded.size(), box);
  const QImage image = inFullColour(decoded, target);
  if (target == image.size()) return image;
  return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Encoded in memory, then written whole through a save file: a failed write
// leaves no partial picture, and a full disk is told apart.
void writeImage(const QImage& image, const QString& path, const char* format, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(quality);
  if (!writer.write(image)) {
    throw PhotoPipelineError(("cannot encode " + path + ": " + writer.errorString()).toStdString());
  }
  writeFileReplacing(path, bytes);
}

}  // namespace

namespace {

// What the user is told of each failure: a few words for the tile, and the
// sentence behind it. `unreadable` stands for every failure not told apart.
struct PhotoFailureText {
  PhotoFailure failure;
  const char* label;
  const char* message;
};

constexpr PhotoFailureText kPhotoFailureTexts[] = {
    {PhotoFailure::tooLarge, "Too large", "The picture is too large to attach."},
    {PhotoFailure::empty, "Empty file", "The file is empty."},
    {PhotoFailure::notAnImage, "Not an image", "The file is not an image."},
    {PhotoFailure::truncated, "Incomplete", "The picture is incomplete: the file was cut off."},
    {PhotoFailure::diskFull, "Disk full", kDiskFullMessage},
    {PhotoFailure::unreadable, "Unreadable", "The picture could not be read."},
};

const PhotoFailureText& textOf(PhotoFailure failure) {
  const auto* found = std::find_if(std::begin(kPhotoFailureTexts), std::end(kPhotoFailureTexts),
                                   [failure](const PhotoFailureText& text) { return text.failure == failure; });
  return found != std::end(kPhotoFailureTexts) ? *found : kPhotoFailureTexts[std::size(kPhotoFailureTexts) - 1];
}

}  // namespace

QString photoFailureLabel(PhotoFailure failure) {
  if (failure == PhotoFailure::none) return {};
  return QString::fromUtf8(textOf(failure).label);
}

QString photoFailureMessage(PhotoFailure failure) {
  if (failure == PhotoFailure::none) return {};
  return QString::fromUtf8(textOf(failure).message);
}

PhotoFailure photoFailureOf(std::exception_ptr error) {
  if (isDiskFull(error)) return PhotoFailure::diskFull;
  return readError<PhotoPipelineError>(
      error, [](const PhotoPipelineError& e) { return e.reason(); }, PhotoFailure::unreadable);
}

QSize fitInto(QSize size, int box) {
  if (size.width() <= box && size.height() <= box) return size;
  // A side far shorter than the other (a 50x9000 strip) keeps a pixel
  // rather than rounding down to none, which no decoder or encoder takes.
  return size.scaled(box, box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QSize pdfPageRenderSize(QSizeF points, int longSide) {
  if (points.isEmpty()) return {};
  const double scale = points.width() > points.height() ? longSide / points.width() : longSide / points.height();
  const auto side = [scale](double length) { return std::max(1, int(std::floor(length * scale))); };
  return QSize(side(points.width()), side(points.height()));
}

StagedPhoto compressPhotoNow(const QString& source, const QString& stagingFolder) {
  // Staging is dropped when the program ends: the next start stages again.
  stopIfEnding();
  StagedPhoto staged{stagedName(stagingFolder, ".jpg"), stagedName(stagingFolder, ".webp")};
  QElapsedTimer timer;
  timer.start();
  writeImage(onWhite(readFitted(source, PhotoLimits::kImageBox)), staged.imagePath, "jpg", PhotoLimits::kQuality);
  qCDebug(logSync).noquote() << "Converted image in " + QString::number(timer.elapsed()) + " ms";
  timer.restart();
  try {
    stopIfEnding();
    // From the reduced JPEG: far less to decode than the picked file.
    writeImage(readFitted(staged.imagePath, PhotoLimits::kThumbnailBox), staged.thumbnailPath, "webp",
               PhotoLimits::kQuality);
  } catch (...) {
    // A picture without its thumbnail is of no use: nothing half made stays.
    QFile::remove(staged.imagePath);
    throw;
  }
  qCDebug(logSync).noquote() << "Converted thumbnail in " + QString::number(timer.elapsed()) + " ms";
  return staged;
}

QStringList convertPdfPagesNow(const QString& pdf, const QString& stagingFolder) {
  stopIfEnding();
  auto* reader = OptionalModule::part<PdfReader>();
  if (!reader) throw PhotoPipelineError(("PDF files cannot be read: " + OptionalModule::error()).toStdString());
  const std::unique_ptr<PdfFile> document = reader->open(pdf);
  if (!document) throw PhotoPipelineError(("cannot open the PDF " + pdf).toStdString());
  QStringList pages;
  const int count = std::min(document->pageCount(), PhotoLimits::kMaxPdfPages);
  for (int page = 0; page < count; ++page) {
    stopIfEnding();
    const QSize size = pdfPageRenderSize(document->pagePointSize(page));
    if (size.isEmpty()) throw PhotoPipelineError("a PDF page has no size");
    const QImage rendered = document->render(page, size);
    if (rendered.isNull()) throw PhotoPipelineError("a PDF page did not render");
    // Pages render transparent: drawn on white they read as paper.
    const QString path = stagedName(stagingFolder, ".png");
    writeImage(onWhite(rendered), path, "png", -1);
    pages << path;
  }
  return pages;
}

QCoro::Task<StagedPhoto> compressPhoto(QString source, QString stagingFolder) {
  auto compressing =
      computeInBackground<StagedPhoto>([source, stagingFolder] { return compressPhotoNow(source, stagingFolder); });
  co_return co_await std::move(compressing);
}

QCoro::Task<QStringList> getConvertedPdfPages(QString pdf, QString stagingFolder) {
  auto convert = [pdf, stagingFolder]() -> QStringList {
    try {
      return convertPdfPagesNow(pdf, stagingFolder);
    } catch (const BackgroundWorkEnded&) {
      return {};  // the program ends: nothing failed, the pages are made again next time
    } catch (const std::exception& error) {
      logFailure(logSync, "PDF pages not converted", std::current_exception());
      return {};
    }
  };
  auto future = QtConcurrent::run(convert);
  co_return co_await std::move(future);
}

}  // namespace veltrix
