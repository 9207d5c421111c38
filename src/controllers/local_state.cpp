#include "controllers/local_state.h"

#include <QDebug>
#include <QTimer>

namespace veltrix {

LocalState::LocalState(AppInfo info, std::shared_ptr<ConnectivitySource> connectivity,
                       std::chrono::milliseconds quietTime)
    : info_(std::move(info)), connectivity_(std::move(connectivity)), quiet_(std::make_unique<QTimer>()) {
  quiet_->setSingleShot(true);
  quiet_->setInterval(quietTime);
  QObject::connect(quiet_.get(), &QTimer::timeout, [this] { applyConnectionKinds(pendingKinds_); });
  updateConnectionState();
  monitorConnectionStream();
}

LocalState::~LocalState() = default;

void LocalState::updateConnectionState() {
  if (connectivity_) applyConnectionKinds(connectivity_->currentKinds());
}

void LocalState::monitorConnectionStream() {
  if (!connectivity_) return;
  QObject::connect(connectivity_.get(), &ConnectivitySource::kindsChanged, quiet_.get(),
                   [this](const QList<ConnectionKind>& kinds) {
                     pendingKinds_ = kinds;
                     quiet_->start();
                   });
}

void LocalState::applyConnectionKinds(const QList<ConnectionKind>& kinds) {
  ConnectionKind next = ConnectionKind::none;
  for (auto preferred : {ConnectionKind::ethernet, ConnectionKind::wifi, ConnectionKind::mobile}) {
    if (kinds.contains(preferred)) {
      next = preferred;
      break;
    }
  }
  isOnline.set(next != ConnectionKind::none);
  qDebug().noquote() << "Connectivity: " + connectionKindName(lastKind_) + " -> " + connectionKindName(next);
  lastKind_ = next;
}

}  // namespace veltrix
