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
  if (auto* sync = locator().find<SyncRunner>()) {
    try {
      sync->resetLastSyncAttempt();
      auto syncing = sync->trySync();
      co_await std::move(syncing);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  auto* navigation = locator().find<NavigationService>();
  if (navigation && navigation->currentPath() == QStringLiteral("/loading")) navigation->go(QStringLiteral("/lots"));
  if (failure) std::rethrow_exception(failure);
}

}  // namespace veltrix
