// The directory sign-in part over Qt Network Authorization.

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QTimer>

#include "optional/parts/optional_parts.h"

namespace veltrix {

namespace {

// One run of the flow: listens for the redirect, opens the browser, and
// settles on the first of: token, refusal, failure.
class OAuthDirectoryFlow : public QObject {
 public:
  OAuthDirectoryFlow(DirectoryFlowRequest request, DirectoryFlowCalls calls, QObject* parent)
      : QObject(parent), request_(std::move(request)), calls_(std::move(calls)) {}

  void start() {
    network_ = new QNetworkAccessManager(this);
    // The redirect is taken on the loopback interface only.
    handler_ = new QOAuthHttpServerReplyHandler(QHostAddress(QHostAddress::LocalHost), request_.redirectPort, this);
    if (!handler_->isListening()) {
      finish(DirectoryFlowEnd::failed, QStringLiteral("the loopback redirect could not listen"));
      return;
    }
    handler_->setCallbackText(QStringLiteral("Sign-in finished. You can close this window and return to Veltrix."));

    flow_ = new QOAuth2AuthorizationCodeFlow(network_, this);
    flow_->setAuthorizationUrl(request_.authorizationUrl);
    flow_->setAccessTokenUrl(request_.tokenUrl);
    flow_->setClientIdentifier(request_.clientId);
    flow_->setScope(request_.scope);
    flow_->setReplyHandler(handler_);
    flow_->setModifyParametersFunction(
        [request = request_](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant>* parameters) {
          if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
            parameters->replace(QStringLiteral("code_challenge"), request.codeChallenge);
            parameters->replace(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
            // Always ask: the sign-in must not reuse the browser's session silently.
            parameters->replace(QStringLiteral("prompt"), QStringLiteral("login"));
            if (!request.loginHint.isEmpty()) parameters->replace(QStringLiteral("login_hint"), request.loginHint);
          } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
            parameters->replace(QStringLiteral("code_verifier"), request.codeVerifier);
            parameters->replace(QStringLiteral("scope"), request.scope);
            // A public client has no secret to send.
            if (parameters->value(QStringLiteral("client_secret")).toString().isEmpty()) {
              parameters->remove(QStringLiteral("client_secret"));
            }
          }
        });

    connect(flow_, &QAbstractOAuth::authorizeWithBrowser, this, [this](const QUrl& url) {
      if (!calls_.openBrowser(url)) finish(DirectoryFlowEnd::failed, QStringLiteral("the browser could not be opened"));
    });
    connect(flow_, &QAbstractOAuth::granted, this, [this] {
      const QString token = flow_->token();
      if (token.isEmpty()) finish(DirectoryFlowEnd::failed, QStringLiteral("the answer held no access token"));
      else finish(DirectoryFlowEnd::granted, token);
    });
    connect(flow_, &QAbstractOAuth2::error, this,
            [this](const QString& error, const QString& description, const QUrl&) {
              // The directory answers access_denied when the user turns the sign-in down.
              if (error == QStringLiteral("access_denied")) finish(DirectoryFlowEnd::refused, description);
              else finish(DirectoryFlowEnd::failed, error + QStringLiteral(": ") + description);
            });
    // Runs after the flow's own handling of the redirect: what the flow
    // drops without a word (no code, a foreign state) ends the attempt here.
    connect(handler_, &QAbstractOAuthReplyHandler::callbackReceived, this, [this](const QVariantMap& values) {
      if (values.contains(QStringLiteral("error"))) return;
      if (values.value(QStringLiteral("state")).toString() != flow_->state()) {
        finish(DirectoryFlowEnd::failed, QStringLiteral("the redirect's state did not match"));
      } else if (values.value(QStringLiteral("code")).toString().isEmpty()) {
        finish(DirectoryFlowEnd::failed, QStringLiteral("the redirect held no code"));
      }
    });
    // The flow reports a failed token request only in its log; once the
    // answer has been handled and no token came of it, the attempt fails.
    connect(network_, &QNetworkAccessManager::finished, this, [this](QNetworkReply* reply) {
      const QString failure = reply->error() != QNetworkReply::NoError
                                  ? QStringLiteral("the token request failed: HTTP %1 %2")
                                        .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())
                                        .arg(reply->errorString())
                                  : QStringLiteral("the token answer held no access token");
      QTimer::singleShot(0, this, [this, failure] { finish(DirectoryFlowEnd::failed, failure); });
    });
    flow_->grant();
  }

 private:
  void finish(DirectoryFlowEnd end, const QString& tokenOrWhy) {
    if (finished_) return;
    finished_ = true;
    if (handler_) handler_->close();
    calls_.finished(end, tokenOrWhy);
  }

  DirectoryFlowRequest request_;
  DirectoryFlowCalls calls_;
  QNetworkAccessManager* network_ = nullptr;
  QOAuthHttpServerReplyHandler* handler_ = nullptr;
  QOAuth2AuthorizationCodeFlow* flow_ = nullptr;
  bool finished_ = false;
};

}  // namespace

QObject* startOAuthDirectoryFlow(const DirectoryFlowRequest& request, DirectoryFlowCalls calls, QObject* parent) {
  auto* flow = new OAuthDirectoryFlow(request, std::move(calls), parent);
  flow->start();
  return flow;
}

}  // namespace veltrix
