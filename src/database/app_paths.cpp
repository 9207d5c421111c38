/*
 * Holds the storage folder and its staging folder in one record for the whole process and builds
 * the paths of the database file and attachment files. The folders are set by initAt; until then
 * the getters throw, and so do the path functions that rely on them, while imagePathIn and
 * thumbnailPathIn take the storage folder from the caller. Attachment ids and extensions pass
 * checkPart one by one, then fileIn joins them and checks the resulting path again.
 * prepareDatabaseFiles judges by whether the current database file exists, so it has to run before
 * anything creates that file.
 */
#include "database/app_paths.h"

#include "core/app_storage_directory.h"
#include "core/async.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "core/owner_only.h"
#include "core/settings_store.h"
#include "helpers/storage_extensions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace veltrix::db {

namespace {
// An empty string means "not set yet". Both folders are read and written under the mutex, so a
// reader on another thread sees a complete value.
struct Folders {
  std::mutex mutex;
  QString storage;
  QString staging;
};
Folders& folders() {
  static Folders f;
  return f;
}

// The ranges are spelled out to admit ASCII only; QChar::isLetterOrNumber would also accept
// letters of other scripts. Separators, colons and spaces fail here.
bool isSafeCharacter(QChar c) {
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
         (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('_') ||
         c == QLatin1Char('.');
}

// Windows gives these names to devices, with any extension.
bool isDeviceName(const QString& part) {
  // Only the text before the first dot counts, in upper case: "nul.tar.gz" gives "NUL" and is
  // caught.
  const QString stem = part.section(QLatin1Char('.'), 0, 0).toUpper();
  static const QStringList names{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                 QStringLiteral("NUL")};
  if (names.contains(stem)) return true;
  // Matches a port name with one digit, so "com7.x" is refused, while "COM10" has five characters
  // and is not matched.
  return stem.size() == 4 && (stem.startsWith(QStringLiteral("COM")) || stem.startsWith(QStringLiteral("LPT"))) &&
         stem.at(3).isDigit();
}

void checkPart(const QString& part, const char* what, bool allowDots) {
  // The empty test comes first because front() and back() must not be called on an empty string.
  bool ok = !part.isEmpty() && part.size() <= 200 && part.front() != QLatin1Char('.') &&
            part.back() != QLatin1Char('.') && !part.contains(QStringLiteral("..")) && !isDeviceName(part);
  for (QChar c : part) {
    if (!ok) break;
    ok = isSafeCharacter(c) && (allowDots || c != QLatin1Char('.'));
  }
  // Both values go into one arg() call, so a "%1" inside the refused part is not taken for a
  // placeholder. The message carries at most 64 characters of the part.
  if (!ok)
    throw UnsafePathError(
        QStringLiteral("Unsafe %1 for a file path: \"%2\"").arg(QLatin1String(what), part.left(64)).toStdString());
}

QString fileIn(const QString& storage, const QString& area, const QString& lot, const QString& fileName) {
  // cleanPath resolves "." and ".." and uses "/" throughout, which the prefix test below needs;
  // native separators are put in only after it.
  const QString folder = QDir::cleanPath(storage + QLatin1Char('/') + area);
  const QString path = QDir::cleanPath(folder + QLatin1Char('/') + lot + QLatin1Char('/') + fileName);
  // The slash after the folder matters: without it a sibling such as "attach2" would pass as being
  // inside "attach".
  if (!path.startsWith(folder + QLatin1Char('/'))) throw UnsafePathError("Attachment path leaves its folder");
  return QDir::toNativeSeparators(path);
}
}  // namespace

QCoro::Task<> AppPaths::initAt(QString storageFolder) {
  if (!makeOwnerOnlyFolder(storageFolder)) {
    throw std::runtime_error(QStringLiteral("Cannot create the storage folder %1").arg(storageFolder).toStdString());
  }
  const QString staging = QDir(storageFolder).filePath(QStringLiteral(".staging"));
  if (!makeOwnerOnlyFolder(staging)) {
    throw std::runtime_error(QStringLiteral("Cannot create the staging folder %1").arg(staging).toStdString());
  }
  // Both folders exist on disk before either path is published, so a failure above leaves the
  // earlier values in place.
  auto& f = folders();
  std::lock_guard lock(f.mutex);
  f.storage = QDir::toNativeSeparators(storageFolder);
  f.staging = QDir::toNativeSeparators(staging);
  co_return;
}

QCoro::Task<> AppPaths::init() { return initAt(getAppStorageDirectory()); }

QString AppPaths::storage() {
  auto& f = folders();
  std::lock_guard lock(f.mutex);
  if (f.storage.isEmpty()) throw AppPathsNotReady();
  return f.storage;
}

QString AppPaths::attachmentStaging() {
  auto& f = folders();
  std::lock_guard lock(f.mutex);
  if (f.staging.isEmpty()) throw AppPathsNotReady();
  return f.staging;
}

bool AppPaths::isInitialized() {
  auto& f = folders();
  std::lock_guard lock(f.mutex);
  return !f.storage.isEmpty();
}

void AppPaths::resetForTests() {
  auto& f = folders();
  std::lock_guard lock(f.mutex);
  f.storage.clear();
  f.staging.clear();
}

const DatabaseGeneration& currentDatabaseGeneration() {
  static const DatabaseGeneration generation{
      QStringLiteral("veltrix-v011.db"),
      {QStringLiteral("veltrix-v008.db"), QStringLiteral("veltrix-v009.db"), QStringLiteral("veltrix-v010.db")},
  };
  return generation;
}

QString getDatabaseFile() {
  return QDir::toNativeSeparators(QDir(AppPaths::storage()).filePath(currentDatabaseGeneration().fileName));
}

QCoro::Task<> tryDeleteFiles(QStringList names) {
  for (const auto& name : names) {
    // storage() is asked inside the try, so a call before init is logged for each name instead of
    // failing the task.
    try {
      const QString path = QDir(AppPaths::storage()).filePath(name);
      if (QFileInfo::exists(path) && !QFile::remove(path)) qCWarning(logDb) << "Could not delete" << name;
    } catch (const std::exception& e) {
      logFailure(logDb, QStringLiteral("Could not delete %1").arg(name), std::current_exception());
    }
  }
  co_return;
}

QCoro::Task<> prepareDatabaseFiles(std::function<void()> forgetLastSyncTime) {
  spawn(tryDeleteFiles(currentDatabaseGeneration().olderFiles));
  // An empty callback is skipped; an exception from it fails the task.
  if (!QFileInfo::exists(getDatabaseFile()) && forgetLastSyncTime) forgetLastSyncTime();
  co_return;
}

QCoro::Task<> prepareDatabaseFiles(SettingsStore& store) {
  // The callback holds a reference, so the store must outlive the returned task.
  return prepareDatabaseFiles([&store] {
    store.remove(SettingsKeys::kLastSyncServerTime);
    if (!store.flush()) throw std::runtime_error("Could not write the settings file without the last sync time");
  });
}

QCoro::Task<> prepareDatabaseFiles() { return prepareDatabaseFiles(getStorageInstance()); }

QString imagePathIn(const QString& storage, const QString& jobSiteIdExternal, const QString& noteIdExternal,
                    const QString& attachmentIdExternal, const QString& fileExtension) {
  checkPart(jobSiteIdExternal, "lot id", true);
  checkPart(noteIdExternal, "note id", true);
  checkPart(attachmentIdExternal, "attachment id", true);
  checkPart(fileExtension, "file extension", false);
  return fileIn(storage, QStringLiteral("attach"), jobSiteIdExternal,
                noteIdExternal + QLatin1Char('.') + attachmentIdExternal + QLatin1Char('.') + fileExtension);
}

QString thumbnailPathIn(const QString& storage, const QString& jobSiteIdExternal, const QString& noteIdExternal,
                        const QString& attachmentIdExternal) {
  checkPart(jobSiteIdExternal, "lot id", true);
  checkPart(noteIdExternal, "note id", true);
  checkPart(attachmentIdExternal, "attachment id", true);
  return fileIn(storage, QStringLiteral("thumbs"), jobSiteIdExternal,
                noteIdExternal + QLatin1Char('.') + attachmentIdExternal + QStringLiteral(".webp"));
}

QString getImagePath(const QString& jobSiteIdExternal, const QString& noteIdExternal,
                     const QString& attachmentIdExternal, const QString& fileExtension) {
  return imagePathIn(AppPaths::storage(), jobSiteIdExternal, noteIdExternal, attachmentIdExternal, fileExtension);
}

QString getThumbnailPath(const QString& jobSiteIdExternal, const QString& noteIdExternal,
                         const QString& attachmentIdExternal) {
  return thumbnailPathIn(AppPaths::storage(), jobSiteIdExternal, noteIdExternal, attachmentIdExternal);
}

}  // namespace veltrix::db
