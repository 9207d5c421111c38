#pragma once
// Bringing the client up: folders and stores, the long-lived services in
// their fixed order, the first route, the updater, the staging clean-up and
// the crash reporter, whose start shows the application window. The session
// is read while the steps that do not need it run (the signed-in user's
// first page among them, when the settings name one), and background work
// starts after the window's first frame.

#include <memory>

#include <QStringList>

#include <qcoro/qcorotask.h>

class QApplication;

namespace veltrix {

class ConnectivitySource;
class CrashReporter;
class DataFolderClaim;
class DesktopShell;
class DirectorySignIn;
class TokenStore;
class Updater;

// The platform pieces start-up uses; each left empty is the real one.
struct PlatformServices {
  std::shared_ptr<DataFolderClaim> dataFolder;
  std::shared_ptr<TokenStore> tokens;
  std::shared_ptr<ConnectivitySource> connectivity;
  std::shared_ptr<DesktopShell> shell;
  std::shared_ptr<DirectorySignIn> directory;
  std::shared_ptr<Updater> updater;
  std::shared_ptr<CrashReporter> crashReporter;
  // Whether the crash reporter's start shows the window (tests may not).
  bool showWindow = true;
};

// Names the application (name, organisation, version) for the platform.
void configureApplication();

// Starts the application once the event loop runs, runs the loop, and shuts
// the services down; a failed start ends the program with code 1.
int runApplication(QApplication& app);

// The program's start, run on the UI thread after the QApplication exists.
// A failure of an awaited step (folders, settings store, database files)
// ends it before anything is shown. A data folder another client holds ends
// it with DataFolderInUse, after handing over to that client, before the
// settings or the database are read.
QCoro::Task<> startApplication(PlatformServices platform = {});

// Names a step of start-up (as the start-up trace does) after which the
// program ends as a close would: a check that the program ends cleanly
// whatever start-up still has under way.
inline constexpr char kEndAfterStepVariable[] = "VELTRIX_END_AFTER_STEP";
// The names of start-up's steps, in their order.
QStringList startupStepNames();

// Undoes every step of start-up in reverse order, removing the services it
// registered (exit, tests).
void shutDownApplication();

// Every way the client ends comes here once its event loop has stopped (a
// hand-over, a failed start, the notice of a folder in use, the window's
// close), while the application object still lives: the services shut
// down, and no work of the thread pools outlives it (controllers/background.h).
void endApplication();

}  // namespace veltrix
