#pragma once
// The part of the optional module that runs the browser step of a directory
// sign-in: the OAuth 2.0 authorisation-code flow with PKCE, answered on a
// loopback redirect, up to the access token.

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <functional>

namespace veltrix {

struct DirectoryFlowRequest {
  QUrl authorizationUrl;
  QUrl tokenUrl;
  QString clientId;
  QString scope;
  // 0 picks a free port.
  quint16 redirectPort = 0;
  QString loginHint;
  QString codeVerifier;
  QString codeChallenge;
};

// How a flow ended: with the token, turned down by the user (the
// directory's words), or failed (why, for the log).
enum class DirectoryFlowEnd { granted, refused, failed };

struct DirectoryFlowCalls {
  // Opens the authorisation page; false when no browser could be opened.
  std::function<bool(const QUrl&)> openBrowser;
  // Called once, possibly before start() returns.
  std::function<void(DirectoryFlowEnd, const QString& tokenOrWhy)> finished;
};

class DirectoryFlow {
 public:
  virtual ~DirectoryFlow() = default;
  // Starts one flow, owned by `parent`: deleting it stops the flow and its
  // redirect listener. GUI thread.
  virtual QObject* start(const DirectoryFlowRequest& request, DirectoryFlowCalls calls, QObject* parent) = 0;
};

}  // namespace veltrix

Q_DECLARE_INTERFACE(veltrix::DirectoryFlow, "org.veltrix.DirectoryFlow/1")
