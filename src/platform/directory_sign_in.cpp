/*
 * Runs one directory sign-in at a time and turns its end into a DirectorySignInResult. signIn()
 * checks the settings, creates a DirectorySignInAttempt and waits for its done() signal. The
 * attempt makes the PKCE pair, passes the request and two callbacks to the optional module's flow,
 * and settles on the flow's end or the time-out. It can settle before start() returns, so signIn()
 * looks for a result before it waits.
 */
#include "platform/directory_sign_in.h"

#include "core/logging.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include "optional/directory_flow.h"
#include "optional/optional_module.h"
#include "platform/build_settings.h"
#include "platform/desktop_shell.h"

namespace veltrix {

namespace {

bool isLoopbackHost(const QString& host) {
  return host == QStringLiteral("127.0.0.1") || host == QStringLiteral("localhost") || host == QStringLiteral("::1");
}

// https, or plain http only to this machine (tests, local stand-ins).
bool isUsableEndpoint(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  if (url.scheme() == QStringLiteral("https")) return true;
  return url.scheme() == QStringLiteral("http") && isLoopbackHost(url.host());
}

QByteArray base64Url(const QByteArray& bytes) {
  return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

}  // namespace

QString makeCodeVerifier() {
  QByteArray bytes(32, Qt::Uninitialized);
  // fillRange() counts 32-bit words: 32 bytes are 8 words. A size that is not a multiple of four
  // would leave its last bytes uninitialised. Encoded, 256 bits at 6 per character give 43
  // characters once the padding is dropped.
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
  return QString::fromLatin1(base64Url(bytes));
}

QString codeChallengeFor(const QString& verifier) {
  // The raw 32-byte digest is encoded, not its hexadecimal text, so the challenge has 43
  // characters as well.
  return QString::fromLatin1(base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)));
}

DirectorySignInSettings DirectorySignInSettings::fromBuild(const BuildSettings& build) {
  DirectorySignInSettings settings;
  settings.authorizationUrl = QUrl(build.directoryAuthorizationUrl);
  settings.tokenUrl = QUrl(build.directoryTokenUrl);
  settings.clientId = build.directoryClientId;
  settings.scope = build.directoryClientId + QStringLiteral("/.default");
  settings.redirectPort = build.directoryRedirectPort;
  return settings;
}

bool DirectorySignInSettings::isUsable() const {
  return !clientId.isEmpty() && isUsableEndpoint(authorizationUrl) && isUsableEndpoint(tokenUrl);
}

// One run of the flow of the optional module, settled on the first of its
// end and the time-out.
class DirectorySignInAttempt : public QObject {
  Q_OBJECT

 public:
  DirectorySignInAttempt(const DirectorySignInSettings& settings, DesktopShell& shell, QString loginHint)
      : settings_(settings), shell_(shell), loginHint_(std::move(loginHint)) {}

  void start() {
    auto* flow = OptionalModule::part<DirectoryFlow>();
    if (!flow) {
      finish(DirectorySignInResult::unavailableHere(QStringLiteral("directory sign-in is unavailable: ") +
                                                    OptionalModule::error()));
      return;
    }
    const QString verifier = makeCodeVerifier();
    const DirectoryFlowRequest request{
        settings_.authorizationUrl, settings_.tokenUrl, settings_.clientId, settings_.scope,
        settings_.redirectPort,     loginHint_,         verifier,           codeChallengeFor(verifier)};
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] {
      finish(DirectorySignInResult::unansweredInTime(QStringLiteral("no answer from the browser in time")));
    });
    // Started before the flow, so that a flow settling inside its own start() finds a running
    // timer for finish() to stop.
    timer_->start(settings_.browserTimeout);
    DirectoryFlowCalls calls{
        [this](const QUrl& url) { return shell_.openUrl(url); },
        [this](DirectoryFlowEnd end, const QString& tokenOrWhy) { finish(resultOf(end, tokenOrWhy)); }};
    flow->start(request, std::move(calls), this);
  }

  bool isFinished() const { return result_.has_value(); }
  // Call only once isFinished() is true; before that the optional is empty.
  const DirectorySignInResult& result() const { return *result_; }

 Q_SIGNALS:
  void done();

 private:
  static DirectorySignInResult resultOf(DirectoryFlowEnd end, const QString& tokenOrWhy) {
    switch (end) {
      case DirectoryFlowEnd::granted:
        return DirectorySignInResult::signedIn(tokenOrWhy);
      case DirectoryFlowEnd::refused:
        return DirectorySignInResult::cancelled(tokenOrWhy);
      case DirectoryFlowEnd::failed:
        break;
    }
    // Reached by a failed flow, and by any value the switch does not name.
    return DirectorySignInResult::failed(tokenOrWhy);
  }

  void finish(DirectorySignInResult result) {
    // The first end wins: if the time-out has settled the attempt, a token arriving before its
    // deletion is dropped.
    if (result_) return;
    result_ = std::move(result);
    if (timer_) timer_->stop();
    // Emitted last, because the waiting signIn() reads the stored result when it resumes.
    Q_EMIT done();
  }

  DirectorySignInSettings settings_;
  DesktopShell& shell_;
  QString loginHint_;
  QTimer* timer_ = nullptr;
  std::optional<DirectorySignInResult> result_;
};

OAuthDirectorySignIn::OAuthDirectorySignIn(DirectorySignInSettings settings, DesktopShell& shell)
    : settings_(std::move(settings)), shell_(shell), running_(std::make_shared<bool>(false)) {}

OAuthDirectorySignIn::~OAuthDirectorySignIn() = default;

namespace {
struct DeleteLater {
  void operator()(QObject* object) const { object->deleteLater(); }
};
}  // namespace

QCoro::Task<DirectorySignInResult> OAuthDirectorySignIn::signIn(QString loginHint) {
  if (*running_) co_return DirectorySignInResult::failed(QStringLiteral("a directory sign-in is already running"));
  if (!settings_.isUsable())
    co_return DirectorySignInResult::failed(QStringLiteral("directory sign-in is not configured"));
  // The coroutine keeps its own share of the flag, so it can still clear it if this object is
  // destroyed during the wait; after the wait only locals are used.
  const auto running = running_;
  *running = true;
  // Deleted later: the attempt may be inside its own signal when it settles.
  std::unique_ptr<DirectorySignInAttempt, DeleteLater> attempt(
      new DirectorySignInAttempt(settings_, shell_, std::move(loginHint)));
  attempt->start();
  // A done() emitted inside start() is already past, and waiting for it now would never end.
  if (!attempt->isFinished()) co_await qCoro(attempt.get(), &DirectorySignInAttempt::done);
  *running = false;
  const DirectorySignInResult result = attempt->result();
  if (result.outcome == DirectorySignInResult::Outcome::failed) {
    qCDebug(logPlatform).noquote() << "Directory sign-in failed: " + result.error;
  }
  co_return result;
}

QCoro::Task<> OAuthDirectorySignIn::signOut() {
  // Nothing outlives a sign-in: the token is handed to the caller and
  // forgotten here, so there is no cache to clear.
  co_return;
}

}  // namespace veltrix

#include "directory_sign_in.moc"
