/*
 * Turns platform events, stored settings and page requests into the observable values that the
 * rest of the application follows. The constructor applies the connection kinds known now before
 * it subscribes to later ones, so the online flag does not wait for a first change. Each lot grid
 * setter replaces the whole query. A look switch goes to the settings store first and then has the
 * page rebuilt; a failed commit takes it back.
 */
#include "controllers/local_state.h"

#include "controllers/navigation_service.h"
#include "controllers/session_storage.h"
#include "core/disk_full.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "core/user_notices.h"
#include "helpers/storage_extensions.h"

namespace veltrix {

namespace {
const QString kLookNotSavedMessage = QStringLiteral("Light Mode could not be saved. Please try again.");
}  // namespace

LocalState::LocalState(AppInfo info, std::shared_ptr<ConnectivitySource> connectivity, SettingsStore& store,
                       std::chrono::milliseconds quietTime)
    : info_(std::move(info)), connectivity_(std::move(connectivity)), store_(store), quietTime_(quietTime) {
  updateConnectionState();
  monitorConnectionStream();
  // Mode 0 (system) counts as not light here, as dark does.
  isLightMode.set(getThemeMode() == ThemeMode::light);
}

LocalState::~LocalState() {
  // The connection has the source itself as its context, and the source is shared and may outlive
  // this object, which the slot reaches through `this`.
  if (connectivity_) QObject::disconnect(connectivity_.get(), nullptr, nullptr, nullptr);
}

void LocalState::updateConnectionState() {
  if (connectivity_) applyConnectionKinds(connectivity_->currentKinds());
}

void LocalState::monitorConnectionStream() {
  if (!connectivity_) return;
  QObject::connect(connectivity_.get(), &ConnectivitySource::kindsChanged, connectivity_.get(),
                   [this](const QList<ConnectionKind>& kinds) {
                     // One key for all changes, so a further one restarts the wait: with 1500 ms,
                     // changes at 0 and 1000 ms give one update at about 2500 ms, with the second
                     // list.
                     debouncer_.debounce(QStringLiteral("updateConnectionState"), quietTime_,
                                         [this, kinds] { applyConnectionKinds(kinds); });
                   });
}

void LocalState::applyConnectionKinds(const QList<ConnectionKind>& kinds) {
  ConnectionKind next = ConnectionKind::none;
  // The order is the preference: mobile and wifi together give wifi. An empty list leaves `none`,
  // which is offline.
  for (auto preferred : {ConnectionKind::ethernet, ConnectionKind::wifi, ConnectionKind::mobile}) {
    if (kinds.contains(preferred)) {
      next = preferred;
      break;
    }
  }
  isOnline.set(next != ConnectionKind::none);
  qCDebug(logSync).noquote() << "Connectivity: " + connectionKindName(lastKind_) + " -> " + connectionKindName(next);
  lastKind_ = next;
}

void LocalState::resetLotGridQuery() {
  if (const auto user = session::readUser(store_, SettingsKeys::kUser)) {
    setUserQuery(user->userId());
  } else {
    lotGridQuery.forceSet(NullLotGridQuery{});
  }
}

void LocalState::setUserQuery(std::int64_t userId) { lotGridQuery.forceSet(UserLotGridQuery{userId}); }

void LocalState::setAccountQuery(std::int64_t accountId, const QString& accountName) {
  lotGridQuery.forceSet(AccountLotGridQuery{accountId, accountName});
}

void LocalState::setCommunityQuery(std::int64_t communityId, const QString& communityName) {
  lotGridQuery.forceSet(CommunityLotGridQuery{communityId, communityName});
}

ThemeMode LocalState::getThemeMode() {
  std::optional<std::int64_t> stored;
  try {
    stored = store_.readInt(SettingsKeys::kThemeMode);
  } catch (const SettingsTypeError&) {
    // Stands for a value of the wrong type; like any number outside 0 to 2 it is overwritten with
    // 2 below. An absent value becomes 2 without a write.
    stored = -1;
  }
  const std::int64_t mode = stored.value_or(2);
  if (mode == 0) return ThemeMode::system;
  if (mode == 1) return ThemeMode::light;
  if (mode != 2) store_.writeInt(SettingsKeys::kThemeMode, 2);
  return ThemeMode::dark;
}

void LocalState::toggleLightMode(bool light) {
  // Stays empty when nothing usable was stored; the undo below then removes the key, which reads
  // as dark again.
  std::optional<std::int64_t> kept;
  try {
    kept = store_.readInt(SettingsKeys::kThemeMode);
  } catch (const SettingsTypeError&) {}
  const bool wasLight = isLightMode.get();
  isLightMode.set(light);
  // Switching off stores dark, so a stored 0 (system) does not survive a toggle.
  store_.writeInt(SettingsKeys::kThemeMode, light ? 1 : 2);
  try {
    // Written at once: a choice that only seemed made would be lost with the program.
    store_.commit();
  } catch (const std::exception&) {
    logFailure(logSync, "The look could not be stored", std::current_exception());
    if (kept) {
      store_.writeInt(SettingsKeys::kThemeMode, *kept);
    } else {
      store_.remove(SettingsKeys::kThemeMode);
    }
    isLightMode.set(wasLight);
    UserNotices::instance().tell(refusalMessage(std::current_exception(), kLookNotSavedMessage));
    return;
  }
  appKey.set(appKey.get() + 1);
  // Before the route stack exists there is no page to build again.
  if (auto* navigation = locator().find<NavigationService>()) {
    // Must come before updatePages(), which would otherwise find the current page in the cache and
    // show it unchanged.
    navigation->forgetPageCache();
    navigation->updatePages();
  }
}

}  // namespace veltrix
