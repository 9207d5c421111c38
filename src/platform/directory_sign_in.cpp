#include "platform/directory_sign_in.h"

#include "core/logging.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

#include <qcoro/qcorosignal.h>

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
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
  return QString::fromLatin1(base64Url(bytes));
}

QString codeChallengeFor(const QString& verifier) {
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

// One run of the flow: listens for the redirect, opens the browser, and
// settles on the first of: token, refusal, failure, time-out.
class DirectorySignInAttempt : public QObject {
  Q_OBJECT

 public:
  DirectorySignInAttempt(const DirectorySignInSettings& settings, DesktopShell& shell, QString loginHint)
      : settings_(settings), shell_(shell), loginHint_(std::move(loginHint)) {}

  void start() {
    verifier_ = makeCodeVerifier();
    network_ = new QNetworkAccessManager(this);
    // The redirect is taken on the loopback interface only.
    handler_ = new QOAuthHttpServerReplyHandler(QHostAddress(QHostAddress::LocalHost), settings_.redirectPort, this);
    if (!handler_->isListening()) {
      finish(DirectorySignInResult::failed(QStringLiteral("the loopback redirect could not listen")));
      return;
    }
    handler_->setCallbackText(QStringLiteral("Sign-in finished. You can close this window and return to Veltrix."));

    flow_ = new QOAuth2AuthorizationCodeFlow(network_, this);
    flow_->setAuthorizationUrl(settings_.authorizationUrl);
    flow_->setAccessTokenUrl(settings_.tokenUrl);
    flow_->setClientIdentifier(settings_.clientId);
    flow_->setScope(settings_.scope);
    flow_->setReplyHandler(handler_);
    const QString verifier = verifier_;
    const QString hint = loginHint_;
    const QString scope = settings_.scope;
    flow_->setModifyParametersFunction(
        [verifier, hint, scope](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant>* parameters) {
          if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
            parameters->replace(QStringLiteral("code_challenge"), codeChallengeFor(verifier));
            parameters->replace(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
            // Always ask: the sign-in must not reuse the browser's session silently.
            parameters->replace(QStringLiteral("prompt"), QStringLiteral("login"));
            if (!hint.isEmpty()) parameters->replace(QStringLiteral("login_hint"), hint);
          } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
            parameters->replace(QStringLiteral("code_verifier"), verifier);
            parameters->replace(QStringLiteral("scope"), scope);
            // A public client has no secret to send.
            if (parameters->value(QStringLiteral("client_secret")).toString().isEmpty()) {
              parameters->remove(QStringLiteral("client_secret"));
            }
          }
        });

    connect(flow_, &QAbstractOAuth::authorizeWithBrowser, this, [this](const QUrl& url) {
      if (!shell_.openUrl(url)) finish(DirectorySignInResult::failed(QStringLiteral("the browser could not be opened")));
    });
    connect(flow_, &QAbstractOAuth::granted, this, [this] {
      const QString token = flow_->token();
      finish(token.isEmpty() ? DirectorySignInResult::failed(QStringLiteral("the answer held no access token"))
                             : DirectorySignInResult::signedIn(token));
    });
    connect(flow_, &QAbstractOAuth2::error, this, [this](const QString& error, const QString& description, const QUrl&) {
      // The directory answers access_denied when the user turns the sign-in down.
      if (error == QStringLiteral("access_denied")) {
        finish(DirectorySignInResult::cancelled(description));
      } else {
        finish(DirectorySignInResult::failed(error + QStringLiteral(": ") + description));
      }
    });
    // Runs after the flow's own handling of the redirect: what the flow
    // drops without a word (no code, a foreign state) ends the attempt here.
    connect(handler_, &QAbstractOAuthReplyHandler::callbackReceived, this, [this](const QVariantMap& values) {
      if (values.contains(QStringLiteral("error"))) return;
      if (values.value(QStringLiteral("state")).toString() != flow_->state()) {
        finish(DirectorySignInResult::failed(QStringLiteral("the redirect's state did not match")));
      } else if (values.value(QStringLiteral("code")).toString().isEmpty()) {
        finish(DirectorySignInResult::failed(QStringLiteral("the redirect held no code")));
      }
    });
    // The flow reports a failed token request only in its log; once the
    // answer has been handled and no token came of it, the attempt fails.
    connect(network_, &QNetworkAccessManager::finished, this, [this](QNetworkReply* reply) {
      const QString failure =
          reply->error() != QNetworkReply::NoError
              ? QStringLiteral("the token request failed: HTTP %1 %2")
                    .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())
                    .arg(reply->errorString())
              : QStringLiteral("the token answer held no access token");
      QTimer::singleShot(0, this, [this, failure] { finish(DirectorySignInResult::failed(failure)); });
    });

    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] {
      finish(DirectorySignInResult::cancelled(QStringLiteral("no answer from the browser in time")));
    });
    timer_->start(settings_.browserTimeout);
    flow_->grant();
  }

  bool isFinished() const { return result_.has_value(); }
  const DirectorySignInResult& result() const { return *result_; }

 Q_SIGNALS:
  void done();

 private:
  void finish(DirectorySignInResult result) {
    if (result_) return;
    result_ = std::move(result);
    if (handler_) handler_->close();
    if (timer_) timer_->stop();
    Q_EMIT done();
  }

  DirectorySignInSettings settings_;
  DesktopShell& shell_;
  QString loginHint_;
  QString verifier_;
  QNetworkAccessManager* network_ = nullptr;
  QOAuthHttpServerReplyHandler* handler_ = nullptr;
  QOAuth2AuthorizationCodeFlow* flow_ = nullptr;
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
  if (!settings_.isUsable()) co_return DirectorySignInResult::failed(QStringLiteral("directory sign-in is not configured"));
  const auto running = running_;
  *running = true;
  // Deleted later: the attempt may be inside its own signal when it settles.
  std::unique_ptr<DirectorySignInAttempt, DeleteLater> attempt(
      new DirectorySignInAttempt(settings_, shell_, std::move(loginHint)));
  attempt->start();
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
