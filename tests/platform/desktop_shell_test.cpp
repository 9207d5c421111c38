/*
 * Checks how files are opened and revealed through the desktop. Missing paths must give false, and
 * a path with awkward characters must survive into the reveal request. Outside Windows and macOS a
 * reveal asks the file manager on the session bus, or opens the containing folder if none answers.
 * For that the tests register a recording object on the bus and a recording handler for file URLs;
 * both are shared by the whole process, so each test removes what it registered.
 */
#include "platform/desktop_shell.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFile>
#include <QObject>
#include <QUrl>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace veltrix {
namespace {

using test::waitUntil;

class DesktopShellTest : public test::TempDirTest {
 protected:
  // The file is closed when the QFile goes out of scope, so it is complete on disk once the path
  // is returned.
  QString existingFile(const QString& name) {
    const QString path = tempFile(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    return path;
  }
};

// A file manager on the session bus that records what it was asked to show.
class RecordingFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  QStringList shown;

 public Q_SLOTS:
  // The slot's name and parameter types form the method seen on the bus, so they must match what
  // the caller sends: a list of URIs and a start-up id. Appending keeps the URIs of repeated calls
  // visible.
  void ShowItems(const QStringList& uris, const QString& startupId) {
    Q_UNUSED(startupId);
    shown += uris;
  }
};

// Receives what desktop services would open.
class OpenedUrls : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> urls;

 public Q_SLOTS:
  // Registered by its name as a string, so a rename here would not be caught at compile time.
  void open(const QUrl& url) { urls.append(url); }
};

TEST_F(DesktopShellTest, MissingPathsReturnNormally) {
  SystemDesktopShell shell;
  EXPECT_FALSE(shell.open(tempFile(QStringLiteral("missing.xlsx"))));
  EXPECT_FALSE(shell.reveal(tempFile(QStringLiteral("missing.xlsx"))));
}

TEST_F(DesktopShellTest, RevealCommandKeepsThePathOneArgument) {
  const QString path = tempFile(QStringLiteral("report, final; $(rm -rf).xlsx"));
  const QStringList command = revealCommand(path);
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
  ASSERT_FALSE(command.isEmpty());
  int holding = 0;
  for (const QString& argument : command) {
    if (argument.contains(QStringLiteral("final"))) ++holding;
  }
  EXPECT_EQ(holding, 1);
#else
  // There is no command to run on this platform: the path travels in a D-Bus message, as a URI.
  // Turning that URI back into a local path must restore the spaces, the semicolon and the
  // brackets.
  EXPECT_TRUE(command.isEmpty());
  const QDBusMessage call = showItemsCall(path);
  EXPECT_EQ(call.service(), QStringLiteral("org.freedesktop.FileManager1"));
  EXPECT_EQ(call.member(), QStringLiteral("ShowItems"));
  ASSERT_EQ(call.arguments().size(), 2);
  const QStringList uris = call.arguments().at(0).toStringList();
  ASSERT_EQ(uris.size(), 1);
  EXPECT_EQ(QUrl(uris.first()).toLocalFile(), path);
#endif
}

#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
TEST_F(DesktopShellTest, RevealAsksTheFileManagerOnTheSessionBus) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // Build machines may have no session bus, and the test means nothing without one.
  if (!bus.isConnected()) GTEST_SKIP() << "no session bus";
  RecordingFileManager manager;
  // The object is registered before the service name, so a caller that finds the name also finds
  // the object.
  ASSERT_TRUE(
      bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager, QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
  OpenedUrls opened;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");

  const QString path = existingFile(QStringLiteral("lot stage, March.xlsx"));
  SystemDesktopShell shell;
  EXPECT_TRUE(shell.reveal(path));
  // The slot runs in this same process, so its record is waited for and not read straight after
  // reveal() returns.
  EXPECT_TRUE(waitUntil([&] { return !manager.shown.isEmpty(); }));
  ASSERT_EQ(manager.shown.size(), 1);
  EXPECT_EQ(QUrl(manager.shown.first()).toLocalFile(), path);
  // Once the file manager has taken the request, the folder must not be opened as well.
  EXPECT_TRUE(opened.urls.isEmpty());

  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
  bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
}

TEST_F(DesktopShellTest, RevealOpensTheFolderWhenNoFileManagerAnswers) {
  if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
  // No file manager is registered here, so the fallback is expected. The handler records the
  // folder's URL in place of a real window opening.
  OpenedUrls opened;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
  const QString path = existingFile(QStringLiteral("lot-detail-report.xlsx"));
  SystemDesktopShell shell;
  EXPECT_TRUE(shell.reveal(path));
  EXPECT_TRUE(waitUntil([&] { return !opened.urls.isEmpty(); }));
  ASSERT_EQ(opened.urls.size(), 1);
  // The folder that holds the file is opened, not the file itself.
  EXPECT_EQ(opened.urls.first().toLocalFile(), tempPath());
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}
#endif

}  // namespace
}  // namespace veltrix

#include "desktop_shell_test.moc"
