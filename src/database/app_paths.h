#pragma once
// The application's folders and the file paths built in them.

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <stdexcept>

namespace veltrix {
class SettingsStore;
}

namespace veltrix::db {

// A folder asked for before AppPaths::init() set it.
class AppPathsNotReady : public std::logic_error {
 public:
  AppPathsNotReady() : std::logic_error("Must await AppPaths.init() before using") {}
};

// A file name part from the service that is not safe to put in a path.
class UnsafePathError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class AppPaths {
 public:
  // Sets the folders from the application storage folder (see
  // getAppStorageDirectory) and creates the staging folder.
  static QCoro::Task<> init();
  // Sets the storage folder to `storageFolder` (created with its parents
  // when missing) and creates its ".staging" folder.
  static QCoro::Task<> initAt(QString storageFolder);

  // The application storage folder; throws AppPathsNotReady before init.
  static QString storage();
  // The folder ".staging" in it, where photos wait before they are stored.
  static QString attachmentStaging();
  static bool isInitialized();

  // Forgets the folders (tests only).
  static void resetForTests();
};

// The database file of this build and the files of earlier generations.
// An existing file is opened as it is (the schema version never changes), so
// a change of the schema's text needs a new generation: a new file name, the
// old one added to `olderFiles`. tests/database/schema_generation_test.cpp
// keeps the schema's digest for every name and fails when the schema changes
// under a name that files already bear.
struct DatabaseGeneration {
  QString fileName;
  QStringList olderFiles;
};
const DatabaseGeneration& currentDatabaseGeneration();

// The current generation's file (currentDatabaseGeneration().fileName) in
// the storage folder; touches nothing on disk.
QString getDatabaseFile();

// Deletes each named file of the storage folder that exists; a file that
// cannot be deleted is left and the next name is handled. Never fails.
QCoro::Task<> tryDeleteFiles(QStringList names);

// Starts deleting the files of older database generations without waiting,
// and when the current file is missing calls `forgetLastSyncTime` (which
// removes "lastSyncServerTime" from the settings store).
QCoro::Task<> prepareDatabaseFiles(std::function<void()> forgetLastSyncTime);
// The same with the settings store given (by default getStorageInstance()):
// the removal is on disk before the call completes, so a crash right after
// the new database file appears cannot leave the old sync time beside it.
// Fails when the store cannot write its file.
QCoro::Task<> prepareDatabaseFiles(SettingsStore& store);
QCoro::Task<> prepareDatabaseFiles();

// Attachment files: "attach/<lot>/<note>.<attachment>.<extension>" and
// "thumbs/<lot>/<note>.<attachment>.webp" in the storage folder. The ids and
// the extension come from the service: a part with anything but letters,
// digits, '-', '_' and inner dots, or a path that would leave its folder,
// raises UnsafePathError and no file should be touched.
QString getImagePath(const QString& jobSiteIdExternal, const QString& noteIdExternal,
                     const QString& attachmentIdExternal, const QString& fileExtension);
QString getThumbnailPath(const QString& jobSiteIdExternal, const QString& noteIdExternal,
                         const QString& attachmentIdExternal);

// The same with the storage folder given (for callers that hold it already).
QString imagePathIn(const QString& storage, const QString& jobSiteIdExternal, const QString& noteIdExternal,
                    const QString& attachmentIdExternal, const QString& fileExtension);
QString thumbnailPathIn(const QString& storage, const QString& jobSiteIdExternal, const QString& noteIdExternal,
                        const QString& attachmentIdExternal);

}  // namespace veltrix::db
