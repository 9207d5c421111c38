#include "support/app_state_scope.h"

#include "core/service_locator.h"

namespace veltrix::test {

AppStateScope::AppStateScope(const QString& version)
    : store_(std::make_unique<SettingsStore>(QStringLiteral("veltrix"), folder_.path())),
      state_(&locator().emplace<LocalState>(AppInfo{QStringLiteral("Veltrix"), version}, nullptr, *store_)) {
  // Without a connectivity source nothing would report the network; a test
  // that wants the client offline sets it so.
  state_->isOnline.set(true);
}

AppStateScope::~AppStateScope() { locator().remove<LocalState>(); }

}  // namespace veltrix::test
