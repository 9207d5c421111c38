// The photo pipeline on real files: picture sizes and formats, strips of
// extreme aspect ratios, the EXIF orientation, camera-sized photos decoded
// within Qt's allocation limit, the reason a picture is refused, a full
// staging disk, fresh staged names, and PDF pages rendered on white, all of
// a document's pages or none; staging dropped when the program ends.

#include "controllers/photo_pipeline.h"

#include "controllers/background.h"
#include "core/disk_full.h"
#include "support/photo_samples.h"
#include "support/small_file_system.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QThreadPool>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace veltrix {
namespace {

using test::runTask;

class PhotoPipelineTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    staging = tempFile(QStringLiteral(".staging"));
    ASSERT_TRUE(QDir().mkpath(staging));
  }
  static QByteArray formatOf(const QString& path) { return QImageReader(path).format(); }
  static QSize sizeOf(const QString& path) { return QImageReader(path).size(); }
  QStringList staged() const { return QDir(staging).entryList(QDir::Files); }

  QString staging;
};

struct SizeCase {
  QSize source;
  int orientation;
  QSize image;
  QSize thumbnail;

  std::string name() const {
    return QStringLiteral("%1x%2 orientation %3")
        .arg(source.width())
        .arg(source.height())
        .arg(orientation)
        .toStdString();
  }
};

TEST_F(PhotoPipelineTest, PicturesBecomeAFittedJpegAndWebpThumbnail) {
  const std::vector<SizeCase> cases{
      {{4000, 3000}, 0, {2160, 1620}, {160, 120}},
      {{3000, 4000}, 0, {1620, 2160}, {120, 160}},
      {{1000, 800}, 0, {1000, 800}, {160, 128}},  // smaller than the box: not enlarged
      {{100, 50}, 0, {100, 50}, {100, 50}},
      // Stored sideways with orientation 6 (rotate 90°): upright it is tall.
      {{4000, 3000}, 6, {1620, 2160}, {120, 160}},
      {{800, 400}, 8, {400, 800}, {80, 160}},
      {{800, 400}, 3, {800, 400}, {160, 80}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name());
    const QString source = tempFile(QStringLiteral("picked.jpg"));
    test::writeTestJpeg(source, c.source, c.orientation);
    const StagedPhoto photo = runTask(compressPhoto(source, staging));
    EXPECT_TRUE(photo.imagePath.startsWith(staging));
    EXPECT_TRUE(photo.imagePath.endsWith(QStringLiteral(".jpg")));
    EXPECT_TRUE(photo.thumbnailPath.endsWith(QStringLiteral(".webp")));
    EXPECT_EQ(formatOf(photo.imagePath), "jpeg");
    EXPECT_EQ(formatOf(photo.thumbnailPath), "webp");
    EXPECT_EQ(sizeOf(photo.imagePath), c.image);
    EXPECT_EQ(sizeOf(photo.thumbnailPath), c.thumbnail);
  }
}

TEST_F(PhotoPipelineTest, OrientationIsAppliedToThePixelsNotOnlyTheSize) {
  // Left red, right blue; orientation 6 turns it clockwise: red on top.
  const QString source = tempFile(QStringLiteral("sideways.jpg"));
  test::writeTestJpeg(source, {400, 200}, 6, Qt::red, Qt::blue);
  const StagedPhoto photo = runTask(compressPhoto(source, staging));
  QImage image(photo.imagePath);
  ASSERT_EQ(image.size(), QSize(200, 400));
  const QColor top = image.pixelColor(100, 20);
  const QColor bottom = image.pixelColor(100, 380);
  EXPECT_GT(top.red(), 200);
  EXPECT_LT(top.blue(), 60);
  EXPECT_GT(bottom.blue(), 200);
  EXPECT_LT(bottom.red(), 60);
  // The JPEG carries upright pixels: a reader that ignores EXIF sees the same.
  QImageReader plain(photo.imagePath);
  plain.setAutoTransform(false);
  EXPECT_EQ(plain.read().size(), QSize(200, 400));
}

TEST_F(PhotoPipelineTest, EveryPictureGetsFreshStagedNames) {
  const QString source = tempFile(QStringLiteral("picked.jpg"));
  test::writeTestJpeg(source, {300, 200});
  const StagedPhoto first = runTask(compressPhoto(source, staging));
  const StagedPhoto second = runTask(compressPhoto(source, staging));
  EXPECT_NE(first.imagePath, second.imagePath);
  EXPECT_NE(first.thumbnailPath, second.thumbnailPath);
  for (const QString& path : {first.imagePath, first.thumbnailPath, second.imagePath, second.thumbnailPath}) {
    const QString name = QFileInfo(path).completeBaseName();
    EXPECT_EQ(name.size(), 36);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]+$")).match(name).hasMatch()) << name.toStdString();
  }
  EXPECT_EQ(staged().size(), 4);
}

TEST_F(PhotoPipelineTest, TransparentPicturesAreFlattenedOnWhite) {
  const QString source = tempFile(QStringLiteral("clear.png"));
  test::writeTestPng(source, {300, 300}, Qt::transparent);
  const StagedPhoto photo = runTask(compressPhoto(source, staging));
  const QColor pixel = QImage(photo.imagePath).pixelColor(150, 150);
  EXPECT_GT(pixel.lightness(), 240);
}

// Phones and cameras take photos far above Qt's 128 MB image limit; each is
// decoded at the size the box needs, never whole.
// A picture of two colours saved with one bit a pixel (as drawing tools
// save a plan or a strip) keeps its colours, fitted or not.
TEST_F(PhotoPipelineTest, OneBitPicturesKeepTheirTwoColours) {
  for (const QSize size : {QSize(50, 9000), QSize(4000, 3000), QSize(300, 200)}) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
    QImage twoColours(size, QImage::Format_Mono);
    twoColours.setColorTable({QColor(Qt::darkGreen).rgb(), QColor(Qt::white).rgb()});
    twoColours.fill(0);
    const QString source = tempFile(QStringLiteral("plan.png"));
    ASSERT_TRUE(twoColours.save(source, "PNG"));
    ASSERT_EQ(QImageReader(source).imageFormat(), QImage::Format_Mono);
    const StagedPhoto photo = runTask(compressPhoto(source, staging));
    for (const QString& staged : {photo.imagePath, photo.thumbnailPath}) {
      const QImage read(staged);
      const QColor middle = read.pixelColor(read.rect().center());
      EXPECT_GT(middle.green(), middle.red() + 60) << staged.toStdString() << " " << middle.name().toStdString();
      EXPECT_GT(middle.green(), middle.blue() + 60) << staged.toStdString() << " " << middle.name().toStdString();
    }
  }
}

TEST_F(PhotoPipelineTest, CameraSizedPhotosAreDecodedAtTheSizeTheyNeed) {
  QImageReader::setAllocationLimit(128);
  const std::vector<SizeCase> cases{
      {{8000, 6000}, 0, {2160, 1620}, {160, 120}},
      {{12000, 9000}, 0, {2160, 1620}, {160, 120}},
      {{12000, 9000}, 6, {1620, 2160}, {120, 160}},
      {{6000, 8000}, 8, {2160, 1620}, {160, 120}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name());
    const QString source = tempFile(QStringLiteral("camera.jpg"));
    test::writeLargeTestJpeg(source, c.source, c.orientation, Qt::red, Qt::blue);
    const StagedPhoto photo = runTask(compressPhoto(source, staging));
    QImage image(photo.imagePath);
    ASSERT_EQ(image.size(), c.image);
    EXPECT_EQ(sizeOf(photo.thumbnailPath), c.thumbnail);
    // Left red, right blue as stored: orientation 6 puts red on top, 8 at the bottom.
    const QPoint first = c.orientation == 0   ? QPoint(20, c.image.height() / 2)
                         : c.orientation == 6 ? QPoint(c.image.width() / 2, 20)
                                              : QPoint(c.image.width() / 2, c.image.height() - 20);
    const QColor red = image.pixelColor(first);
    EXPECT_GT(red.red(), 200);
    EXPECT_LT(red.blue(), 60);
  }
}

struct RefusalCase {
  const char* name;
  std::function<void(const QString&)> write;
  PhotoFailure reason;
};

void writeText(const QString& path, const QByteArray& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

// A copy or download cut short: the decoder alone shows it as a picture
// whose lower part is grey.
void writeCutJpeg(const QString& path) {
  test::writeTestJpeg(path, {600, 400});
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.resize(file.size() * 6 / 10));
}

TEST_F(PhotoPipelineTest, ARefusedPictureSaysWhy) {
  const std::vector<RefusalCase> cases{
      {"empty file", [](const QString& p) { writeText(p, {}); }, PhotoFailure::empty},
      {"text", [](const QString& p) { writeText(p, "not a picture"); }, PhotoFailure::notAnImage},
      {"cut-off JPEG", writeCutJpeg, PhotoFailure::truncated},
      {"beyond any limit",
       [](const QString& p) {
         test::writeJpegClaimingSize(p, {60000, 60000});
       },
       PhotoFailure::tooLarge},
      {"missing", [](const QString&) {}, PhotoFailure::unreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString source = tempFile(QStringLiteral("%1.jpg").arg(QLatin1String(c.name)));
    c.write(source);
    try {
      runTask(compressPhoto(source, staging));
      ADD_FAILURE() << "accepted";
    } catch (const PhotoPipelineError& error) {
      EXPECT_EQ(error.reason(), c.reason) << error.what();
      EXPECT_EQ(photoFailureOf(std::current_exception()), c.reason);
    }
    EXPECT_FALSE(photoFailureLabel(c.reason).isEmpty());
    EXPECT_FALSE(photoFailureMessage(c.reason).isEmpty());
  }
  EXPECT_TRUE(staged().isEmpty());
}

TEST_F(PhotoPipelineTest, AJpegWithDataAfterItsEndIsWhole) {
  // Phones append a motion clip after the picture's end marker.
  const QString source = tempFile(QStringLiteral("motion.jpg"));
  test::writeTestJpeg(source, {300, 200});
  QFile file(source);
  ASSERT_TRUE(file.open(QIODevice::Append));
  file.write(QByteArray(5000, '\xda') + QByteArray("\xff\xda\x00\x08", 4));
  file.close();
  EXPECT_EQ(sizeOf(runTask(compressPhoto(source, staging)).imagePath), QSize(300, 200));
}

TEST_F(PhotoPipelineTest, AFullStagingDiskIsToldAndLeavesNothing) {
  test::SmallFileSystem disk(256 * 1024);
  if (!disk.isMounted()) GTEST_SKIP() << "no right to mount a small file system here";
  const QString source = tempFile(QStringLiteral("picked.jpg"));
  test::writeTestJpeg(source, {1200, 900});
  disk.fill();
  try {
    runTask(compressPhoto(source, disk.path()));
    ADD_FAILURE() << "written on a full disk";
  } catch (const DiskFullError&) {
    EXPECT_EQ(photoFailureOf(std::current_exception()), PhotoFailure::diskFull);
  }
  EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);  // the filler alone
  disk.free();
  const StagedPhoto photo = runTask(compressPhoto(source, disk.path()));
  EXPECT_TRUE(QFileInfo(photo.imagePath).size() > 0);
}

struct PdfCase {
  const char* name;
  std::vector<QSizeF> pages;
  std::vector<QSize> expected;
};

TEST_F(PhotoPipelineTest, PdfPagesBecomeWhitePngsOfAtMostFivePages) {
  const QSizeF landscape(792, 612);
  const std::vector<PdfCase> cases{
      {"seven letter pages", std::vector<QSizeF>(7, test::kLetterPoints), std::vector<QSize>(5, QSize(1159, 1500))},
      {"two pages", {test::kLetterPoints, landscape}, {QSize(1159, 1500), QSize(1500, 1159)}},
      {"square", {QSizeF(500, 500)}, {QSize(1500, 1500)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString pdf = tempFile(QStringLiteral("doc.pdf"));
    test::writeTestPdf(pdf, c.pages);
    const QStringList pages = runTask(getConvertedPdfPages(pdf, staging));
    ASSERT_EQ(pages.size(), qsizetype(c.expected.size()));
    for (qsizetype i = 0; i < pages.size(); ++i) {
      EXPECT_TRUE(pages[i].endsWith(QStringLiteral(".png")));
      EXPECT_EQ(formatOf(pages[i]), "png");
      const QSize size = sizeOf(pages[i]);
      EXPECT_NEAR(size.width(), c.expected[std::size_t(i)].width(), 1);
      EXPECT_NEAR(size.height(), c.expected[std::size_t(i)].height(), 1);
      // Pages render transparent; drawn on white the margin is white and opaque.
      const QColor corner = QImage(pages[i]).pixelColor(size.width() - 3, size.height() - 3);
      EXPECT_EQ(corner.alpha(), 255);
      EXPECT_GT(corner.lightness(), 245);
    }
  }
}

// Leaving the program does not wait for photos still to stage, nor for the
// pages of a PDF: the next start stages again, and nothing half made stays.
TEST_F(PhotoPipelineTest, StagingStopsWhenTheProgramEnds) {
  const QString photo = tempFile(QStringLiteral("picked.jpg"));
  test::writeTestJpeg(photo, QSize(4000, 3000), 0);
  const QString pdf = tempFile(QStringLiteral("doc.pdf"));
  test::writeTestPdf(pdf, std::vector<QSizeF>(7, test::kLetterPoints));
  // More than the pool runs at once, so most wait their turn.
  const int photos = 4 * QThreadPool::globalInstance()->maxThreadCount();
  std::vector<QCoro::Task<StagedPhoto>> queued;
  for (int i = 0; i < photos; ++i) queued.push_back(compressPhoto(photo, staging));
  test::LogCapture log;
  auto pages = getConvertedPdfPages(pdf, staging);

  endingBackgroundWork();
  waitForBackgroundWork();
  int stopped = 0;
  for (auto& task : queued) {
    try {
      const StagedPhoto staged = runTask(std::move(task));
      EXPECT_TRUE(QFile::exists(staged.thumbnailPath));
    } catch (const BackgroundWorkEnded&) {
      ++stopped;
    }
  }
  // Only a photo past its last step when the end came is staged.
  EXPECT_GE(stopped, photos - QThreadPool::globalInstance()->maxThreadCount());
  EXPECT_EQ(staged().size(), 2 * (photos - stopped)) << staged().join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(runTask(std::move(pages)).isEmpty());
  // Stopping is no failure to report.
  EXPECT_THAT(log.warnings(), ::testing::IsEmpty());
  // A later start stages as before.
  EXPECT_TRUE(QFile::exists(runTask(compressPhoto(photo, staging)).thumbnailPath));
}

TEST_F(PhotoPipelineTest, AnUnreadablePdfGivesNoPages) {
  const QString pdf = tempFile(QStringLiteral("broken.pdf"));
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("%PDF-1.4 truncated");
  file.close();
  EXPECT_TRUE(runTask(getConvertedPdfPages(pdf, staging)).isEmpty());
  EXPECT_TRUE(runTask(getConvertedPdfPages(tempFile(QStringLiteral("missing.pdf")), staging)).isEmpty());
}

TEST_F(PhotoPipelineTest, PdfPageSizes) {
  EXPECT_EQ(pdfPageRenderSize(test::kLetterPoints), QSize(1159, 1500));
  EXPECT_EQ(pdfPageRenderSize(QSizeF(792, 612)), QSize(1500, 1159));
  EXPECT_EQ(pdfPageRenderSize(QSizeF(300, 300)), QSize(1500, 1500));
  // A strip of a page keeps a pixel across; a page of no size renders nothing.
  EXPECT_EQ(pdfPageRenderSize(QSizeF(1, 10000)), QSize(1, 1500));
  EXPECT_EQ(pdfPageRenderSize(QSizeF(10000, 1)), QSize(1500, 1));
  EXPECT_TRUE(pdfPageRenderSize(QSizeF(0, 0)).isEmpty());
  EXPECT_TRUE(pdfPageRenderSize(QSizeF(0, 792)).isEmpty());
}

// Fitted into a box, a side far shorter than the other keeps a pixel
// rather than rounding down to none, which nothing can decode or encode;
// sides near the largest a size holds do not overflow.
TEST_F(PhotoPipelineTest, FittingKeepsAPixelOnTheShortSide) {
  constexpr int kMost = std::numeric_limits<int>::max();
  struct Fit {
    QSize size;
    int box;
    QSize fitted;
  };
  const std::vector<Fit> fits{
      {{50, 9000}, 2160, {12, 2160}}, {{12, 2160}, 160, {1, 160}},
      {{9000, 50}, 2160, {2160, 12}}, {{200, 9000}, 2160, {48, 2160}},
      {{48, 2160}, 160, {3, 160}},    {{1080, 12000}, 2160, {194, 2160}},
      {{194, 2160}, 160, {14, 160}},  {{1, 10000}, 2160, {1, 2160}},
      {{10000, 1}, 2160, {2160, 1}},  {{1, 2160}, 160, {1, 160}},
      {{2160, 1}, 160, {160, 1}},     {{kMost, 1}, 2160, {2160, 1}},
      {{1, kMost}, 160, {1, 160}},    {{kMost, kMost}, 2160, {2160, 2160}},
      {{100, 50}, 2160, {100, 50}},  // within the box: as it is
  };
  for (const Fit& f : fits) {
    EXPECT_EQ(fitInto(f.size, f.box), f.fitted) << f.size.width() << "x" << f.size.height() << " into " << f.box;
  }
}

// Picked strips, tall or wide, PNG or JPEG, become a staged picture and a
// thumbnail with a pixel at least across, which the pipeline reads back.
TEST_F(PhotoPipelineTest, StripsOfExtremeAspectRatiosAreStaged) {
  struct Strip {
    QSize source;
    const char* extension;
    QSize image;
    QSize thumbnail;
  };
  const std::vector<Strip> strips{
      {{50, 9000}, "png", {12, 2160}, {1, 160}},  {{9000, 50}, "png", {2160, 12}, {160, 1}},
      {{1, 10000}, "png", {1, 2160}, {1, 160}},   {{10000, 1}, "png", {2160, 1}, {160, 1}},
      {{200, 9000}, "png", {48, 2160}, {3, 160}}, {{1080, 12000}, "png", {194, 2160}, {14, 160}},
      {{50, 9000}, "jpg", {12, 2160}, {1, 160}},
  };
  for (const Strip& strip : strips) {
    SCOPED_TRACE(QStringLiteral("%1x%2 %3")
                     .arg(strip.source.width())
                     .arg(strip.source.height())
                     .arg(QLatin1String(strip.extension))
                     .toStdString());
    const QString source = tempFile(QStringLiteral("strip.") + QLatin1String(strip.extension));
    if (QByteArray(strip.extension) == "png") {
      test::writeTestPng(source, strip.source);
    } else {
      test::writeTestJpeg(source, strip.source);
    }
    StagedPhoto photo;
    ASSERT_NO_THROW(photo = runTask(compressPhoto(source, staging)));
    EXPECT_EQ(sizeOf(photo.imagePath), strip.image);
    EXPECT_EQ(sizeOf(photo.thumbnailPath), strip.thumbnail);
    EXPECT_FALSE(QImage(photo.thumbnailPath).isNull());
  }
}

}  // namespace
}  // namespace veltrix
