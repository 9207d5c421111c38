/*
 * Runs cleanStagingPath against a real temporary folder and compares what is left on disk. The
 * cases cover a folder that can be emptied, one holding an entry that cannot be deleted, and one
 * that does not exist.
 */
#include "helpers/clean_staging_path.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "support/test_support.h"

using namespace veltrix;
using namespace veltrix::test;

namespace {

class CleanStagingPathTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    staging = QDir(tempFile(".staging"));
    ASSERT_TRUE(staging.mkpath("."));
  }
  void touch(const QString& relative) {
    QFile file(staging.filePath(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("jpeg");
  }
  QStringList listing() const {
    // Hidden and system entries are included, so leftovers such as dot files or broken links show
    // up. Unsorted, because the order of deletion is checked against it.
    return staging.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
  }
  QDir staging;
};

}  // namespace

TEST_F(CleanStagingPathTest, DeletesFilesLinksAndEmptyFoldersAfterTheDelay) {
  touch("a.jpg");
  touch(".hidden.webp");
  ASSERT_TRUE(staging.mkdir("empty"));
  // A link to a folder outside: the link goes, the folder and its file stay.
  QDir outside(tempFile("outside"));
  ASSERT_TRUE(outside.mkpath("."));
  QFile keep(outside.filePath("keep.jpg"));
  ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
  keep.close();
  ASSERT_TRUE(QFile::link(outside.path(), staging.filePath("link")));

  runTask(cleanStagingPath(staging.path(), 20ms));
  EXPECT_TRUE(listing().isEmpty());
  EXPECT_TRUE(QFile::exists(outside.filePath("keep.jpg")));
}

TEST_F(CleanStagingPathTest, StopsAtTheFirstEntryThatCannotBeDeleted) {
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) touch(name);
  ASSERT_TRUE(staging.mkpath("full"));
  // The file inside makes the folder non-empty, and that is what blocks its deletion.
  touch("full/inner.jpg");
  const QStringList before = listing();
  const auto blocker = before.indexOf("full");

  EXPECT_THROW(runTask(cleanStagingPath(staging.path(), 0ms)), std::runtime_error);
  // Entries listed before the folder are gone; the folder and those after it remain. If the
  // listing were a, b, full, c, d, then full, c, d would be left.
  EXPECT_EQ(listing(), before.mid(blocker));
  EXPECT_TRUE(QFile::exists(staging.filePath("full/inner.jpg")));
}

TEST_F(CleanStagingPathTest, AMissingFolderIsNoError) {
  EXPECT_NO_THROW(runTask(cleanStagingPath(tempFile("absent"), 0ms)));
}
