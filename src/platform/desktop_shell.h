#pragma once
// Handing files and folders to the desktop: open with the default program,
// or show a file in the platform's file manager; web addresses go to the
// system browser.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QDBusMessage;

namespace veltrix {

class DesktopShell {
 public:
  virtual ~DesktopShell() = default;
  // Opens the file or folder with its default program. A path that cannot
  // be opened gives no message; the result only says whether it was handed over.
  virtual bool open(const QString& path) = 0;
  // Shows the file selected in the file manager (its folder where selecting
  // is not possible).
  virtual bool reveal(const QString& path) = 0;
  // Opens a web address in the system browser; only http and https
  // addresses are handed over.
  virtual bool openUrl(const QUrl& url) = 0;
};

class SystemDesktopShell final : public DesktopShell {
 public:
  bool open(const QString& path) override;
  bool reveal(const QString& path) override;
  bool openUrl(const QUrl& url) override;
};

// Remembers the paths it was given (tests).
class RecordingDesktopShell final : public DesktopShell {
 public:
  bool open(const QString& path) override {
    opened.append(path);
    return true;
  }
  bool reveal(const QString& path) override {
    revealed.append(path);
    return true;
  }
  bool openUrl(const QUrl& url) override {
    browsed.append(url);
    if (onBrowse) onBrowse(url);
    return true;
  }
  QStringList opened;
  QStringList revealed;
  QList<QUrl> browsed;
  // Runs for every address handed to the browser (a test's stand-in browser).
  std::function<void(const QUrl&)> onBrowse;
};

// The program and arguments that select a file in the file manager of the
// running platform; empty where the file manager is asked over D-Bus.
QStringList revealCommand(const QString& absolutePath);

// The freedesktop file-manager interface that shows files selected.
inline constexpr char kFileManagerService[] = "org.freedesktop.FileManager1";
inline constexpr char kFileManagerPath[] = "/org/freedesktop/FileManager1";
inline constexpr char kFileManagerInterface[] = "org.freedesktop.FileManager1";

// The session-bus call that asks the file manager to show the file selected:
// ShowItems with the file's URI and an empty start-up id.
QDBusMessage showItemsCall(const QString& absolutePath);

// Asks the file manager over the session bus to show the file; when no file
// manager answers, opens the file's folder instead. Does not wait.
void revealOverSessionBus(const QString& absolutePath);

}  // namespace veltrix
