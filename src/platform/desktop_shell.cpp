/*
 * Hands files, folders and web addresses to the desktop after checking that the path exists or the
 * scheme is allowed. Revealing a file takes the command from revealCommand() where there is one,
 * and otherwise the session bus; both routes fall back to opening the folder that holds the file.
 * The bus route is asynchronous, so its fallback runs from the reply handler, after reveal() has
 * returned.
 */
#include "platform/desktop_shell.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "core/logging.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace veltrix {

bool SystemDesktopShell::open(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) {
    qCDebug(logPlatform).noquote() << "Open: no such file:" << path;
    return false;
  }
  return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool SystemDesktopShell::openUrl(const QUrl& url) {
  if (!url.isValid() || (url.scheme() != QStringLiteral("https") && url.scheme() != QStringLiteral("http"))) {
    qCDebug(logPlatform).noquote() << "Browse: refused address of scheme" << url.scheme();
    return false;
  }
  return QDesktopServices::openUrl(url);
}

QStringList revealCommand(const QString& absolutePath) {
#if defined(Q_OS_WIN)
  // One argument, so a path with commas or blanks stays whole.
  return {QStringLiteral("explorer.exe"), QStringLiteral("/select,") + QDir::toNativeSeparators(absolutePath)};
#elif defined(Q_OS_MACOS)
  return {QStringLiteral("open"), QStringLiteral("-R"), absolutePath};
#else
  Q_UNUSED(absolutePath);
  return {};
#endif
}

QDBusMessage showItemsCall(const QString& absolutePath) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(QString::fromLatin1(kFileManagerService), QString::fromLatin1(kFileManagerPath),
                                     QString::fromLatin1(kFileManagerInterface), QStringLiteral("ShowItems"));
  call << QStringList{QUrl::fromLocalFile(absolutePath).toString(QUrl::FullyEncoded)} << QString();
  return call;
}

namespace {

bool openFolderOf(const QString& absolutePath) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(absolutePath).absolutePath()));
}

}  // namespace

void revealOverSessionBus(const QString& absolutePath) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    openFolderOf(absolutePath);
    return;
  }
  // The watcher has no parent and outlives this call, so the handler captures the path by value
  // and deletes the watcher itself.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(showItemsCall(absolutePath)));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [absolutePath](QDBusPendingCallWatcher* done) {
    done->deleteLater();
    const QDBusPendingReply<> reply = *done;
    if (!reply.isError()) return;
    qCDebug(logPlatform).noquote() << "Reveal: no file manager answered:" << reply.error().message();
    openFolderOf(absolutePath);
  });
}

bool SystemDesktopShell::reveal(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) {
    qCDebug(logPlatform).noquote() << "Reveal: no such file:" << path;
    return false;
  }
  QStringList command = revealCommand(info.absoluteFilePath());
  if (command.isEmpty()) {
    revealOverSessionBus(info.absoluteFilePath());
    // True means only that the request was made; a later bus error is handled in
    // revealOverSessionBus().
    return true;
  }
  // Started directly, never through a shell: the path is one argument.
  if (QProcess::startDetached(command.takeFirst(), command)) return true;
  return openFolderOf(info.absoluteFilePath());
}

}  // namespace veltrix
