#pragma once
// Bringing the client up: folders and stores, the long-lived services in
// their fixed order, the first route, the updater, the staging clean-up and
// the crash reporter, whose start shows the application window. The session
// is read while the steps that do not need it run (the signed-in user's
// first page among them, when the settings name one), and background work
// starts after the window's first frame.

#include <memory>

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

// Undoes every step of start-up in reverse order, removing the services it
// registered (exit, tests).
void shutDownApplication();

}  // namespace veltrix
