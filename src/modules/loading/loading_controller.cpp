/*
 * Schedules one sync when the controller is built and moves on to the lot grid when it ends. The
 * task is static and captures no controller, so it can finish after the page is gone.
 */
#include "modules/loading/loading_controller.h"

#include <QCoreApplication>
#include <QTimer>

#include <exception>

#include "controllers/navigation_service.h"
#include "controllers/sync_runner.h"
#include "core/async.h"
#include "core/service_locator.h"

namespace veltrix {

LoadingController::LoadingController() {
  QTimer::singleShot(0, qApp, [] { spawn(navigateAfterSync()); });
}

QCoro::Task<> LoadingController::navigateAfterSync() {
  std::exception_ptr failure;
  try {
    auto& sync = locator().get<SyncRunner>();
    sync.resetLastSyncAttempt();
    auto syncing = sync.trySync();
    co_await std::move(syncing);
  } catch (...) {
    // Held rather than thrown, so the navigation below also runs after a failure; null means
    // success.
    failure = std::current_exception();
  }
  auto& navigation = locator().get<NavigationService>();
  if (navigation.currentPath() == QStringLiteral("/loading")) navigation.go(QStringLiteral("/lots"));
  if (failure) std::rethrow_exception(failure);
}

}  // namespace veltrix
