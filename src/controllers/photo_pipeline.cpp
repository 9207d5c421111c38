#include "controllers/photo_pipeline.h"

#include "controllers/short_id.h"
#include "core/logging.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPdfDocument>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cmath>

namespace veltrix {

namespace {

QString stagedName(const QString& folder, const char* extension) {
  return QDir(folder).filePath(shortRandomId(kStagedNameLength) + QLatin1String(extension));
}

// EXIF orientation applied, so a portrait phone photo stays upright.
QImage readOriented(const QString& path) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  QImage image = reader.read();
  if (image.isNull()) throw PhotoPipelineError(("cannot read " + path + ": " + reader.errorString()).toStdString());
  return image;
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

QImage fitted(const QImage& image, int box) {
  const QSize target = fitInto(image.size(), box);
  if (target == image.size()) return image;
  return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Written through a save file, so a failed write leaves no partial picture.
void writeImage(const QImage& image, const QString& path, const char* format, int quality) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw PhotoPipelineError(("cannot write " + path).toStdString());
  QImageWriter writer(&file, format);
  writer.setQuality(quality);
  if (!writer.write(image) || !file.commit()) {
    throw PhotoPipelineError(("cannot encode " + path + ": " + writer.errorString()).toStdString());
  }
}

}  // namespace

QSize fitInto(QSize size, int box) {
  if (size.width() <= box && size.height() <= box) return size;
  return size.scaled(box, box, Qt::KeepAspectRatio);
}

QSize pdfPageRenderSize(QSizeF points, int longSide) {
  const double scale = points.width() > points.height() ? longSide / points.width() : longSide / points.height();
  return QSize(int(std::floor(points.width() * scale)), int(std::floor(points.height() * scale)));
}

StagedPhoto compressPhotoNow(const QString& source, const QString& stagingFolder) {
  StagedPhoto staged{stagedName(stagingFolder, ".jpg"), stagedName(stagingFolder, ".webp")};
  QElapsedTimer timer;
  timer.start();
  writeImage(onWhite(fitted(readOriented(source), PhotoLimits::kImageBox)), staged.imagePath, "jpg",
             PhotoLimits::kQuality);
  qCDebug(logSync).noquote() << "Converted image in " + QString::number(timer.elapsed()) + " ms";
  timer.restart();
  // From the reduced JPEG: far less to decode than the picked file.
  writeImage(fitted(readOriented(staged.imagePath), PhotoLimits::kThumbnailBox), staged.thumbnailPath, "webp",
             PhotoLimits::kQuality);
  qCDebug(logSync).noquote() << "Converted thumbnail in " + QString::number(timer.elapsed()) + " ms";
  return staged;
}

QStringList convertPdfPagesNow(const QString& pdf, const QString& stagingFolder) {
  QPdfDocument document;
  if (document.load(pdf) != QPdfDocument::Error::None) {
    throw PhotoPipelineError(("cannot open the PDF " + pdf).toStdString());
  }
  QStringList pages;
  const int count = std::min(document.pageCount(), PhotoLimits::kMaxPdfPages);
  for (int page = 0; page < count; ++page) {
    const QSize size = pdfPageRenderSize(document.pagePointSize(page));
    if (size.isEmpty()) throw PhotoPipelineError("a PDF page has no size");
    const QImage rendered = document.render(page, size);
    if (rendered.isNull()) throw PhotoPipelineError("a PDF page did not render");
    // Pages render transparent: drawn on white they read as paper.
    const QString path = stagedName(stagingFolder, ".png");
    writeImage(onWhite(rendered), path, "png", -1);
    pages << path;
  }
  return pages;
}

QCoro::Task<StagedPhoto> compressPhoto(QString source, QString stagingFolder) {
  // The failure travels back as text: exceptions do not cross QFuture cleanly.
  struct Outcome {
    StagedPhoto staged;
    QString error;
  };
  auto compress = [source, stagingFolder]() -> Outcome {
    try {
      return {compressPhotoNow(source, stagingFolder), {}};
    } catch (const std::exception& error) {
      return {{}, QString::fromUtf8(error.what())};
    }
  };
  auto future = QtConcurrent::run(compress);
  const Outcome outcome = co_await std::move(future);
  if (!outcome.error.isEmpty()) throw PhotoPipelineError(outcome.error.toStdString());
  co_return outcome.staged;
}

QCoro::Task<QStringList> getConvertedPdfPages(QString pdf, QString stagingFolder) {
  auto convert = [pdf, stagingFolder]() -> QStringList {
    try {
      return convertPdfPagesNow(pdf, stagingFolder);
    } catch (const std::exception& error) {
      qCDebug(logSync).noquote() << "PDF pages not converted: " + QString::fromUtf8(error.what());
      return {};
    }
  };
  auto future = QtConcurrent::run(convert);
  co_return co_await std::move(future);
}

}  // namespace veltrix
