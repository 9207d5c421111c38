#pragma once
// Sign-in of directory accounts: the OAuth 2.0 authorisation-code flow with
// PKCE, in the system browser, answered on a loopback redirect. The result is
// the directory's access token, which the service exchanges for a session.

#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

#include <qcoro/qcorotask.h>

namespace veltrix {

class DesktopShell;
struct BuildSettings;

struct DirectorySignInSettings {
  QUrl authorizationUrl;
  QUrl tokenUrl;
  QString clientId;
  // The client identifier followed by "/.default".
  QString scope;
  // 0 picks a free port.
  quint16 redirectPort = 0;
  // How long the browser step may take; past it the sign-in counts as
  // abandoned (the browser cannot tell when its window was closed).
  std::chrono::milliseconds browserTimeout = std::chrono::minutes(5);

  static DirectorySignInSettings fromBuild(const BuildSettings& build);
  // Both endpoints usable (https, or http to a loopback host) and a client identifier.
  bool isUsable() const;
};

struct DirectorySignInResult {
  enum class Outcome { signedIn, cancelled, failed };
  Outcome outcome = Outcome::failed;
  QString accessToken;
  // What went wrong (failed), for the debug log.
  QString error;
  // Cancelled because the browser never answered (its window was closed, or
  // the user walked away) rather than by the user's refusal.
  bool unanswered = false;
  // Failed because this installation cannot run directory sign-ins (its
  // optional module is missing): trying again will not help.
  bool unavailable = false;

  static DirectorySignInResult signedIn(QString token) { return {Outcome::signedIn, std::move(token), {}}; }
  static DirectorySignInResult cancelled(QString why = {}) { return {Outcome::cancelled, {}, std::move(why)}; }
  static DirectorySignInResult unansweredInTime(QString why) { return {Outcome::cancelled, {}, std::move(why), true}; }
  static DirectorySignInResult failed(QString why) { return {Outcome::failed, {}, std::move(why)}; }
  static DirectorySignInResult unavailableHere(QString why) {
    return {Outcome::failed, {}, std::move(why), false, true};
  }
};

class DirectorySignIn {
 public:
  virtual ~DirectorySignIn() = default;
  // One interactive sign-in, the user name offered as login hint. Never
  // throws; a second call while one runs fails at once.
  virtual QCoro::Task<DirectorySignInResult> signIn(QString loginHint) = 0;
  // Forgets what the previous sign-in left behind, so the next one asks
  // the user again.
  virtual QCoro::Task<> signOut() = 0;
  // Whether this client was built with the directory's settings; without
  // them no directory sign-in can succeed and none is offered.
  virtual bool isConfigured() const { return true; }
};

// The real flow, run by the optional module over Qt Network Authorization
// (without the module every sign-in fails, saying so): the authorisation page opens
// in the system browser through the desktop shell; the redirect is received
// on 127.0.0.1 only; the state and the PKCE verifier are checked; no token
// is kept after the sign-in.
class OAuthDirectorySignIn final : public DirectorySignIn {
 public:
  OAuthDirectorySignIn(DirectorySignInSettings settings, DesktopShell& shell);
  ~OAuthDirectorySignIn() override;

  QCoro::Task<DirectorySignInResult> signIn(QString loginHint) override;
  QCoro::Task<> signOut() override;
  bool isConfigured() const override { return settings_.isUsable(); }

  bool isRunning() const { return *running_; }

 private:
  DirectorySignInSettings settings_;
  DesktopShell& shell_;
  std::shared_ptr<bool> running_;
};

// PKCE (RFC 7636): a verifier of 43 URL-safe characters from a secure random
// source, and its S256 challenge.
QString makeCodeVerifier();
QString codeChallengeFor(const QString& verifier);

}  // namespace veltrix
