#include "platform/desktop_shell.h"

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
  return {QStringLiteral("dbus-send"), QStringLiteral("--session"), QStringLiteral("--type=method_call"),
          QStringLiteral("--dest=org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
          QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
          // dbus-send splits arrays at commas; the URL keeps them encoded.
          QStringLiteral("array:string:") +
              QUrl::fromLocalFile(absolutePath).toString(QUrl::FullyEncoded).replace(u',', QStringLiteral("%2C")),
          QStringLiteral("string:")};
#endif
}

bool SystemDesktopShell::reveal(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) {
    qCDebug(logPlatform).noquote() << "Reveal: no such file:" << path;
    return false;
  }
  QStringList command = revealCommand(info.absoluteFilePath());
  // Started directly, never through a shell: the path is one argument.
  if (!command.isEmpty() && QProcess::startDetached(command.takeFirst(), command)) return true;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
}

}  // namespace veltrix
