#pragma once
// Application-wide state outside the session: name and version, the online
// flag, the light-mode flag, the rebuild key, the lot grid's query and its
// show-completed flag.

#include <QList>

#include <chrono>
#include <memory>

#include "controllers/lot_grid_query.h"
#include "controllers/theme_mode.h"
#include "core/debouncer.h"
#include "core/observable.h"
#include "platform/app_info.h"
#include "platform/connectivity.h"

namespace veltrix {

class SettingsStore;

class LocalState {
 public:
  // Reads the connection kinds once and follows their changes, applying a
  // change only after `quietTime` without a further one; takes the
  // light-mode flag from the theme mode stored in `store`.
  LocalState(AppInfo info, std::shared_ptr<ConnectivitySource> connectivity, SettingsStore& store,
             std::chrono::milliseconds quietTime = std::chrono::milliseconds(1500));
  ~LocalState();
  LocalState(const LocalState&) = delete;
  LocalState& operator=(const LocalState&) = delete;

  const AppInfo& appInfo() const { return info_; }
  // The settings store it was made with, for pages that keep values there.
  SettingsStore& settings() const { return store_; }

  Observable<bool> isLightMode{true};
  // Renewed to force a full rebuild of the application.
  Observable<int> appKey{0};
  Observable<bool> showCompleted{false};
  Observable<bool> isOnline{false};
  Observable<double> bottomViewInset{0.0};
  // What the lot grid shows; each setter notifies even an equal query.
  Observable<LotGridQuery> lotGridQuery{NullLotGridQuery{}};

  bool isAnyFilterEnabled() const { return showCompleted.get(); }

  // The lots of the user stored under "user", or none when nobody is stored.
  void resetLotGridQuery();
  void setUserQuery(std::int64_t userId);
  void setAccountQuery(std::int64_t accountId, const QString& accountName);
  void setCommunityQuery(std::int64_t communityId, const QString& communityName);

  // The stored "themeMode" (0 system, 1 light, 2 dark); dark when absent, and
  // an invalid stored value is replaced by dark.
  ThemeMode getThemeMode();
  // Switches the look, stores it, and rebuilds the current page (keeping its
  // controller). When the choice cannot be stored the look stays as it was,
  // isLightMode says so again (a switch showing it flips back) and the user
  // is told why (UserNotices).
  void toggleLightMode(bool light);
  ConnectionKind lastConnectionKind() const { return lastKind_; }

  // Asks the platform once and applies its answer.
  void updateConnectionState();
  // Follows the platform's changes through the quiet-time wait.
  void monitorConnectionStream();
  // Ethernet before Wi-Fi before mobile; anything else alone is offline.
  void applyConnectionKinds(const QList<ConnectionKind>& kinds);

 private:
  AppInfo info_;
  std::shared_ptr<ConnectivitySource> connectivity_;
  SettingsStore& store_;
  std::chrono::milliseconds quietTime_;
  Debouncer debouncer_;
  ConnectionKind lastKind_ = ConnectionKind::none;
};

}  // namespace veltrix
