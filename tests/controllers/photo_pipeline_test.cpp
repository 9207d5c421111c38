// The photo pipeline on real files: picture sizes and formats, the EXIF
// orientation, fresh staged names, and PDF pages rendered on white, all of
// a document's pages or none.

#include "controllers/photo_pipeline.h"

#include "harness/test_support.h"
#include "photo_samples.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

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
    SCOPED_TRACE(QStringLiteral("%1x%2 orientation %3").arg(c.source.width()).arg(c.source.height()).arg(c.orientation).toStdString());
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

TEST_F(PhotoPipelineTest, UnreadablePicturesFail) {
  const QString broken = tempFile(QStringLiteral("broken.jpg"));
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a picture");
  file.close();
  for (const QString& source : {broken, tempFile(QStringLiteral("missing.jpg"))}) {
    EXPECT_THROW(runTask(compressPhoto(source, staging)), PhotoPipelineError) << source.toStdString();
  }
  EXPECT_TRUE(staged().isEmpty());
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
}

}  // namespace
}  // namespace veltrix
