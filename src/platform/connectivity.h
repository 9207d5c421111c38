#pragma once
// The kinds of network connection the platform reports, and their changes.

#include <QList>
#include <QObject>
#include <QString>

namespace veltrix {

enum class ConnectionKind { none, ethernet, wifi, mobile, bluetooth, vpn, other };

QString connectionKindName(ConnectionKind kind);

class ConnectivitySource : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  // The connections the platform reports now.
  virtual QList<ConnectionKind> currentKinds() const = 0;
  // The slow part of start(), which touches no member and may run on
  // another thread beforehand.
  virtual void prepare() const {}
  // Begins asking the platform; until then a source may answer as best it
  // can (start-up starts it once the window has drawn).
  virtual void start() {}

 Q_SIGNALS:
  void kindsChanged(const QList<ConnectionKind>& kinds);
};

// What Qt's network information reports, turned into connection kinds.
// Where the backend reports the medium, the medium is the kind; where it
// reports reachability only, and where no backend exists, a link that is
// not known to be down counts as ethernet, so the client does not sit
// offline on platforms that cannot tell.
struct NetworkReport {
  enum class Reachability { unknown, disconnected, local, site, online };
  enum class Medium { unknown, ethernet, wifi, cellular, bluetooth };
  bool backendLoaded = false;
  bool mediumSupported = false;
  Reachability reachability = Reachability::unknown;
  Medium medium = Medium::unknown;
};
QList<ConnectionKind> connectionKindsFor(const NetworkReport& report);

// The real source over QNetworkInformation. Finding Qt's backends loads
// their plugins, tens of milliseconds, which prepare() does; start() loads
// the backend on the calling thread, which it then lives on. Until started
// it answers as where no backend exists.
class NetworkInformationSource final : public ConnectivitySource {
  Q_OBJECT

 public:
  using ConnectivitySource::ConnectivitySource;
  QList<ConnectionKind> currentKinds() const override;
  void prepare() const override;
  void start() override;

 private:
  NetworkReport report() const;
  void emitChange();

  bool started_ = false;
};

// A source whose kinds a test sets.
class ManualConnectivitySource final : public ConnectivitySource {
  Q_OBJECT

 public:
  explicit ManualConnectivitySource(QList<ConnectionKind> kinds = {}, QObject* parent = nullptr)
      : ConnectivitySource(parent), kinds_(std::move(kinds)) {}
  QList<ConnectionKind> currentKinds() const override { return kinds_; }
  // Stores the kinds and reports them as a change.
  void setKinds(QList<ConnectionKind> kinds) {
    kinds_ = std::move(kinds);
    Q_EMIT kindsChanged(kinds_);
  }

 private:
  QList<ConnectionKind> kinds_;
};

}  // namespace veltrix
