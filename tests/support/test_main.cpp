// The main of every test binary: a headless QApplication around GoogleTest.

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QStyle>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "core/async.h"
#include "core/disk_full.h"
#include "core/service_locator.h"
#include "support/test_support.h"
#include "widgets/accessible_interfaces.h"

namespace {

// A test that gives the application its look (a style sheet, a palette)
// takes it away again: the next test measures and reads colours as it sets
// them up, not as whichever test ran before left them.
class BareLookBetweenTests : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    if (!qApp->styleSheet().isEmpty()) qApp->setStyleSheet(QString());
    QApplication::setPalette(QApplication::style()->standardPalette());
  }
};

// A task nobody awaits that takes a service with get() and finds it missing
// fails the test that runs it, as the throw would if the test awaited it:
// either the program forgot to register the service or the test did.
class MissingServicesFailTheTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    previous_ = veltrix::setUncaughtErrorHandler([this](std::exception_ptr error) {
      try {
        std::rethrow_exception(error);
      } catch (const veltrix::ServiceNotRegistered& missing) {
        ADD_FAILURE() << "a task nobody awaits found a service missing: " << missing.what();
      } catch (...) {
        if (previous_) previous_(error);
      }
    });
  }
  void OnTestEnd(const ::testing::TestInfo&) override { veltrix::setUncaughtErrorHandler(std::move(previous_)); }

  veltrix::UncaughtErrorHandler previous_;
};

// Each test starts with no work finding the disk full: a full disk an
// earlier test left standing would change what the pages say.
class RoomOnTheDiskAtEachStart : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { veltrix::DiskFullNotices::instance().forgetFailures(); }
};

// Every test process has a temporary folder of its own, in which it must
// leave nothing once its tests passed: a file left there is one a test or
// the program forgot to remove (the folder goes at the end in any case).
class OwnTemporaryFolder {
 public:
  OwnTemporaryFolder() : folder_(QDir::tempPath() + QStringLiteral("/veltrix-test-run-XXXXXX")) {
    if (folder_.isValid()) qputenv("TMPDIR", folder_.path().toUtf8());
  }

  // The tests' outcome, failed when they passed but left something.
  int checked(int outcome) const {
    if (outcome != 0 || !folder_.isValid()) return outcome;
    QStringList left;
    QDirIterator it(folder_.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) left.append(QDir(folder_.path()).relativeFilePath(it.next()));
    if (left.isEmpty()) return outcome;
    std::cerr << "The tests passed but left in the temporary folder: " << left.join(u' ').toStdString() << '\n';
    return EXIT_FAILURE;
  }

 private:
  QTemporaryDir folder_;
};

int runTests(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // A runtime folder of our own keeps Qt quiet and isolates sockets.
  QTemporaryDir runtimeDir;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeDir.isValid()) {
    QFile::setPermissions(runtimeDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toUtf8());
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("VeltrixTests"));
  QApplication::setOrganizationName(QStringLiteral("Orvell"));
  veltrix::test::findOptionalModuleInTheBuild();
  // What screen readers are told, as the program's window installs it
  // before any page is built: a drop-down met before would keep Qt's own.
  veltrix::installAccessibleInterfaces();
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new BareLookBetweenTests);
  ::testing::UnitTest::GetInstance()->listeners().Append(new MissingServicesFailTheTest);
  ::testing::UnitTest::GetInstance()->listeners().Append(new RoomOnTheDiskAtEachStart);
  return RUN_ALL_TESTS();
}

}  // namespace

// The application goes before the check, and with it the thread pool's work.
int main(int argc, char** argv) {
  const OwnTemporaryFolder temporary;
  return temporary.checked(runTests(argc, argv));
}
