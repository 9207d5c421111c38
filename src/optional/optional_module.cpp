/*
 * Finds the optional module's file, loads it once and keeps its root object for the callers. The
 * first instance() call makes the attempt and its outcome, good or bad, is kept until lookIn()
 * resets it. One mutex guards the shared state.
 */
#include "optional/optional_module.h"

#include "core/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QPluginLoader>
#include <QThread>

#include <memory>

namespace veltrix {

namespace {

// `tried` with a null `instance` means the attempt failed, and `error` then says why.
struct ModuleState {
  QMutex mutex;
  QStringList folders = OptionalModule::defaultFolders();
  bool tried = false;
  QObject* instance = nullptr;
  QString error;
};

// Made on first use, which also fixes the default folders; the application object must exist by
// then, or the list is empty.
ModuleState& state() {
  static ModuleState shared;
  return shared;
}

// A loaded module stays loaded to the end: its objects may live until then.
QObject* loadFrom(const QString& path, QString* error) {
  auto* loader = new QPluginLoader(path);
  QObject* root = loader->instance();
  if (!root) {
    *error = QStringLiteral("the module %1 could not be loaded (%2)").arg(path, loader->errorString());
    delete loader;
    return nullptr;
  }
  // Made on whichever thread asked first; its parts are called from any.
  if (QCoreApplication::instance() && root->thread() != QCoreApplication::instance()->thread()) {
    root->moveToThread(QCoreApplication::instance()->thread());
  }
  return root;
}

// The module's file in `folder`, whatever the platform names it.
QString moduleIn(const QString& folder) {
  const QDir dir(folder);
  const QString name = QString::fromLatin1(OptionalModule::kName);
  for (const QString& candidate :
       dir.entryList({name + QStringLiteral(".*"), QStringLiteral("lib") + name + QStringLiteral(".*")}, QDir::Files)) {
    const QString path = dir.filePath(candidate);
    // The name filter also matches files such as a .pdb beside the library; this keeps only
    // library suffixes.
    if (QLibrary::isLibrary(path)) return path;
  }
  return {};
}

// The first folder holding the module decides: if that file fails to load, later folders are not
// tried.
void load(ModuleState& s) {
  for (const QString& folder : std::as_const(s.folders)) {
    const QString path = moduleIn(folder);
    if (path.isEmpty()) continue;
    s.instance = loadFrom(path, &s.error);
    if (s.instance) s.error.clear();
    else qCWarning(logCore).noquote() << s.error;
    return;
  }
  s.error =
      QStringLiteral("the module %1 is missing beside the program").arg(QString::fromLatin1(OptionalModule::kName));
  qCWarning(logCore).noquote() << s.error << s.folders;
}

}  // namespace

QObject* OptionalModule::instance() {
  ModuleState& s = state();
  QMutexLocker lock(&s.mutex);
  if (!s.tried) {
    // Set before loading, so a failure is not retried. The lock is held throughout: other threads
    // wait for the outcome, and nothing in load() may call back into this class.
    s.tried = true;
    load(s);
  }
  return s.instance;
}

QString OptionalModule::error() {
  // Must run before the lock is taken, since it locks the same non-recursive mutex.
  instance();
  ModuleState& s = state();
  QMutexLocker lock(&s.mutex);
  return s.error;
}

bool OptionalModule::isLookedFor() {
  ModuleState& s = state();
  QMutexLocker lock(&s.mutex);
  return s.tried;
}

QStringList OptionalModule::defaultFolders() {
  QStringList folders;
  if (QCoreApplication::instance()) folders << QCoreApplication::applicationDirPath();
  return folders;
}

void OptionalModule::lookIn(QStringList folders) {
  ModuleState& s = state();
  QMutexLocker lock(&s.mutex);
  s.folders = std::move(folders);
  s.tried = false;
  s.instance = nullptr;
  s.error.clear();
}

}  // namespace veltrix
