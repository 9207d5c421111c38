/*
 * Turns Qt's network information into connection kinds. A Qt signal runs emitChange(), which reads
 * a fresh report(), maps it with connectionKindsFor() and passes the result on as kindsChanged.
 * Until start() has run, and where no backend loads, the report keeps its defaults, which map to
 * ethernet.
 */
#include "platform/connectivity.h"

#include "core/logging.h"

#include <QNetworkInformation>

#include <utility>

namespace veltrix {

QString connectionKindName(ConnectionKind kind) {
  switch (kind) {
    case ConnectionKind::none:
      return QStringLiteral("none");
    case ConnectionKind::ethernet:
      return QStringLiteral("ethernet");
    case ConnectionKind::wifi:
      return QStringLiteral("wifi");
    case ConnectionKind::mobile:
      return QStringLiteral("mobile");
    case ConnectionKind::bluetooth:
      return QStringLiteral("bluetooth");
    case ConnectionKind::vpn:
      return QStringLiteral("vpn");
    case ConnectionKind::other:
      return QStringLiteral("other");
  }
  return QStringLiteral("none");
}

QList<ConnectionKind> connectionKindsFor(const NetworkReport& report) {
  using R = NetworkReport::Reachability;
  using M = NetworkReport::Medium;
  // Has to come first: in a default report the other fields are only placeholders.
  if (!report.backendLoaded) return {ConnectionKind::ethernet};
  // Comes before the medium, so a disconnected report that still names wifi gives none. Local,
  // site and unknown reachability all go on as connected.
  if (report.reachability == R::disconnected) return {ConnectionKind::none};
  // Without this test an unsupported medium, reported as unknown, would end up as other instead of
  // ethernet.
  if (!report.mediumSupported) return {ConnectionKind::ethernet};
  switch (report.medium) {
    case M::ethernet:
      return {ConnectionKind::ethernet};
    case M::wifi:
      return {ConnectionKind::wifi};
    case M::cellular:
      return {ConnectionKind::mobile};
    case M::bluetooth:
      return {ConnectionKind::bluetooth};
    case M::unknown:
      break;
  }
  // The backend can report a medium but does not know this one: still a connection, so not none.
  return {ConnectionKind::other};
}

// Qt guards its list of backends, and the plugins it loads move to the
// application's thread, so this may run on another thread.
void NetworkInformationSource::prepare() const { (void)QNetworkInformation::availableBackends(); }

void NetworkInformationSource::start() {
  // The flag is set before loading, so a second call neither connects the signals twice nor
  // retries a backend that failed to load.
  if (std::exchange(started_, true)) return;
  // instance() is already set if something else in the process loaded a backend; then that one is
  // used.
  if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend()) {
    qCDebug(logPlatform) << "Connectivity: no network information backend";
    return;
  }
  auto* info = QNetworkInformation::instance();
  // The signals' arguments are dropped, since emitChange() reads both values again. A change of
  // both can emit kindsChanged twice.
  connect(info, &QNetworkInformation::reachabilityChanged, this, &NetworkInformationSource::emitChange);
  connect(info, &QNetworkInformation::transportMediumChanged, this, &NetworkInformationSource::emitChange);
}

NetworkReport NetworkInformationSource::report() const {
  NetworkReport out;
  // A backend loaded elsewhere is ignored before start(), so the answer stays at the defaults
  // until then.
  auto* info = started_ ? QNetworkInformation::instance() : nullptr;
  if (!info) return out;
  out.backendLoaded = true;
  out.mediumSupported = info->supports(QNetworkInformation::Feature::TransportMedium);
  switch (info->reachability()) {
    case QNetworkInformation::Reachability::Unknown:
      out.reachability = NetworkReport::Reachability::unknown;
      break;
    case QNetworkInformation::Reachability::Disconnected:
      out.reachability = NetworkReport::Reachability::disconnected;
      break;
    case QNetworkInformation::Reachability::Local:
      out.reachability = NetworkReport::Reachability::local;
      break;
    case QNetworkInformation::Reachability::Site:
      out.reachability = NetworkReport::Reachability::site;
      break;
    case QNetworkInformation::Reachability::Online:
      out.reachability = NetworkReport::Reachability::online;
      break;
  }
  switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Unknown:
      out.medium = NetworkReport::Medium::unknown;
      break;
    case QNetworkInformation::TransportMedium::Ethernet:
      out.medium = NetworkReport::Medium::ethernet;
      break;
    case QNetworkInformation::TransportMedium::Cellular:
      out.medium = NetworkReport::Medium::cellular;
      break;
    case QNetworkInformation::TransportMedium::WiFi:
      out.medium = NetworkReport::Medium::wifi;
      break;
    case QNetworkInformation::TransportMedium::Bluetooth:
      out.medium = NetworkReport::Medium::bluetooth;
      break;
  }
  return out;
}

QList<ConnectionKind> NetworkInformationSource::currentKinds() const { return connectionKindsFor(report()); }

void NetworkInformationSource::emitChange() { Q_EMIT kindsChanged(currentKinds()); }

}  // namespace veltrix
