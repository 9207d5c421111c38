// Storage folders, database file preparation and attachment paths.

#include "database/app_paths.h"

#include "core/settings_store.h"

#include "helpers/storage_extensions.h"
#include "support/qt_printers.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace veltrix::db {
namespace {

using test::runTask;

// The file names of the generations, as the program declares them.
QString currentFile() { return currentDatabaseGeneration().fileName; }
QStringList olderFiles() { return currentDatabaseGeneration().olderFiles; }

// AppPaths keeps its folder in static state, so a path set by one test would still be there for
// the next. The reset before and after each test makes each one start from the state before init.
class AppPathsTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    AppPaths::resetForTests();
  }
  void TearDown() override { AppPaths::resetForTests(); }
  // Opening for writing creates an empty file, or empties an existing one, and the QFile
  // destructor closes it. A failed ASSERT_TRUE leaves only this helper, so the calling test runs
  // on but is marked as failed.
  void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
};

TEST_F(AppPathsTest, FoldersFailUntilInitAndInitCreatesThem) {
  // The message is checked as well as the type, hence the try block instead of EXPECT_THROW.
  // FAIL() covers the case where nothing is thrown.
  try {
    AppPaths::storage();
    FAIL() << "no error";
  } catch (const AppPathsNotReady& e) {
    EXPECT_STREQ(e.what(), "Must await AppPaths.init() before using");
  }
  EXPECT_THROW(AppPaths::attachmentStaging(), AppPathsNotReady);
  EXPECT_THROW(getDatabaseFile(), AppPathsNotReady);

  // The path is two levels deep, so init has to make the parent folder as well.
  const QString storage = tempFile(QStringLiteral("Orvell/Veltrix"));
  runTask(AppPaths::initAt(storage));
  // Paths are handed out with the platform's own separators, so the expected values are converted
  // too. On Windows this turns each slash into a backslash, elsewhere it changes nothing.
  EXPECT_EQ(AppPaths::storage(), QDir::toNativeSeparators(storage));
  EXPECT_TRUE(QFileInfo(storage + QStringLiteral("/.staging")).isDir());
  EXPECT_EQ(getDatabaseFile(), QDir::toNativeSeparators(storage + QLatin1Char('/') + currentFile()));
  runTask(AppPaths::initAt(storage));  // existing folders are no error
}

TEST_F(AppPathsTest, PreparationDeletesOldFilesAndForgetsSyncTimeOnlyForANewFile) {
  runTask(AppPaths::initAt(tempPath()));
  const QStringList older = olderFiles();
  // One name is used up by the folder below, so at least one more is needed or the loops over
  // mid(1) would check nothing.
  ASSERT_GE(older.size(), 2);
  const QString undeletable = older.front();
  // A folder takes the first old name, so its deletion fails. The preparation must still finish
  // and delete the names after it.
  QDir().mkpath(tempFile(undeletable));  // cannot be deleted as a file
  for (const QString& name : older.mid(1)) touch(tempFile(name));
  int forgotten = 0;
  runTask(prepareDatabaseFiles([&] { ++forgotten; }));
  for (const QString& name : older.mid(1)) {
    // The check polls, so it does not depend on the deletions being complete when the preparation
    // returns.
    EXPECT_TRUE(test::waitUntil([&] { return !QFileInfo::exists(tempFile(name)); })) << name.toStdString();
  }
  EXPECT_TRUE(QFileInfo::exists(tempFile(undeletable)));
  EXPECT_EQ(forgotten, 1);

  // With the current file in place the database is no longer new, so the second run must not call
  // back and the count stays at 1.
  touch(tempFile(currentFile()));
  runTask(prepareDatabaseFiles([&] { ++forgotten; }));
  EXPECT_EQ(forgotten, 1);
  EXPECT_TRUE(QFileInfo::exists(tempFile(currentFile())));
}

TEST_F(AppPathsTest, TheStorageAndStagingFoldersAreTheUsersAlone) {
  const QString storage = tempFile(QStringLiteral("Orvell/Veltrix"));
  QDir().mkpath(storage);
  // Qt's permission digits stand for owner, user, group and other, so 0x7755 lets group and others
  // read and enter the folder.
  QFile::setPermissions(storage, QFileDevice::Permissions(0x7755));  // an existing open folder is closed too
  runTask(AppPaths::initAt(storage));
  const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
  for (const QString& folder : {storage, storage + QStringLiteral("/.staging")}) {
    SCOPED_TRACE(folder.toStdString());
    // The mask drops the user digit, which repeats the rights of whoever runs the test. A folder
    // left at 0x7755 would give 0x7055 here, not the expected 0x7000.
    EXPECT_EQ(QFile::permissions(folder) & 0x7077, ownerOnly);
  }
}

TEST_F(AppPathsTest, ForgettingTheSyncTimeForANewFileIsOnDiskBeforeThePreparationEnds) {
  runTask(AppPaths::initAt(tempPath()));
  SettingsStore store(QStringLiteral("veltrix"), tempPath());
  store.writeString(SettingsKeys::kLastSyncServerTime, QStringLiteral("2024-05-01T12:34:56.789Z"));
  store.writeString(SettingsKeys::kThemeMode, QStringLiteral("kept"));
  // The old time has to be on disk first, otherwise its absence later would prove nothing.
  ASSERT_TRUE(store.flush());
  runTask(prepareDatabaseFiles(store));
  // A crash now, once the new database file exists, must not find the old time.
  QFile file(store.filePath());
  // Reading the raw file instead of asking the store shows what a restart would find, not what is
  // held in memory.
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray onDisk = file.readAll();
  EXPECT_FALSE(onDisk.contains("lastSyncServerTime")) << onDisk.toStdString();
  // Only the sync time may go; other settings have to survive the rewrite.
  EXPECT_TRUE(onDisk.contains("themeMode"));
}

TEST_F(AppPathsTest, AttachmentPathsFollowTheLayout) {
  runTask(AppPaths::initAt(tempPath()));
  // The lot is a folder, while note and attachment ids are joined by a dot in the file name.
  // Images keep the given extension; thumbnails take none and end in .webp.
  EXPECT_EQ(getImagePath(QStringLiteral("L1"), QStringLiteral("N1"), QStringLiteral("A1"), QStringLiteral("jpg")),
            QDir::toNativeSeparators(tempPath() + QStringLiteral("/attach/L1/N1.A1.jpg")));
  EXPECT_EQ(getThumbnailPath(QStringLiteral("L1"), QStringLiteral("N1"), QStringLiteral("A1")),
            QDir::toNativeSeparators(tempPath() + QStringLiteral("/thumbs/L1/N1.A1.webp")));
}

TEST_F(AppPathsTest, UnsafeIdsAndExtensionsAreRefused) {
  struct Case {
    const char* lot;
    const char* note;
    const char* attachment;
    const char* extension;
    bool safe;
  };
  // A dot inside an id is accepted, as in "n.2", but a leading dot is not, and an extension may
  // hold none at all. Separators, colons, spaces, empty parts and the Windows device name CON are
  // refused too.
  const Case cases[] = {
      {"L-1_x", "n.2", "a_3", "jpeg", true}, {"..", "n", "a", "jpg", false},      {"../x", "n", "a", "jpg", false},
      {"L", "n/../../x", "a", "jpg", false}, {"L", "n", "a\\b", "jpg", false},    {"L", "n", "a", "../jpg", false},
      {"L", "n", "a", "j.pg", false},        {".hidden", "n", "a", "jpg", false}, {"L", "n", "a", "", false},
      {"", "n", "a", "jpg", false},          {"CON", "n", "a", "jpg", false},     {"L", "n", "a b", "jpg", false},
      {"L", "n", "a:b", "jpg", false},
  };
  for (const auto& c : cases) {
    // The lambda delays the call, so the exception is thrown inside EXPECT_THROW and not before
    // it.
    auto build = [&] {
      return imagePathIn(tempPath(), QString::fromLatin1(c.lot), QString::fromLatin1(c.note),
                         QString::fromLatin1(c.attachment), QString::fromLatin1(c.extension));
    };
    if (c.safe) {
      EXPECT_TRUE(build().startsWith(QDir::toNativeSeparators(tempPath() + QStringLiteral("/attach/"))))
          << c.lot << " " << c.note << " " << c.attachment << " " << c.extension;
    } else {
      EXPECT_THROW(build(), UnsafePathError) << c.lot << " " << c.note << " " << c.attachment << " " << c.extension;
    }
  }
  // The thumbnail path applies the same check to its ids; here the note id is the bad one.
  EXPECT_THROW(thumbnailPathIn(tempPath(), QStringLiteral("L"), QStringLiteral(".."), QStringLiteral("a")),
               UnsafePathError);
}

}  // namespace
}  // namespace veltrix::db
