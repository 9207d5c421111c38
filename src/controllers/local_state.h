#pragma once
// Application-wide state outside the session: name and version, the online
// flag, the light-mode flag, the rebuild key, the show-completed flag.

#include <QList>

#include <chrono>
#include <memory>

#include "core/observable.h"
#include "platform/app_info.h"
#include "platform/connectivity.h"

class QTimer;

namespace veltrix {

class LocalState {
 public:
  // Reads the connection kinds once and follows their changes, applying a
  // change only after `quietTime` without a further one.
  LocalState(AppInfo info, std::shared_ptr<ConnectivitySource> connectivity,
             std::chrono::milliseconds quietTime = std::chrono::milliseconds(1500));
  ~LocalState();
  LocalState(const LocalState&) = delete;
  LocalState& operator=(const LocalState&) = delete;

  const AppInfo& appInfo() const { return info_; }

  Observable<bool> isLightMode{true};
  // Renewed to force a full rebuild of the application.
  Observable<int> appKey{0};
  Observable<bool> showCompleted{false};
  Observable<bool> isOnline{false};
  Observable<double> bottomViewInset{0.0};

  bool isAnyFilterEnabled() const { return showCompleted.get(); }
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
  std::unique_ptr<QTimer> quiet_;
  QList<ConnectionKind> pendingKinds_;
  ConnectionKind lastKind_ = ConnectionKind::none;
};

}  // namespace veltrix
