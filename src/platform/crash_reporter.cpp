/*
 * Sends uncaught errors to the crash-report service. start() parses the address and, if it is
 * usable, installs a handler that calls the earlier one and then capture(), which filters the
 * error, builds a JSON event and posts it. The parsed endpoint is the on switch: without it
 * capture() does nothing. The user is read when an error is captured, so setUser() affects only
 * later reports.
 */
#include "platform/crash_reporter.h"

#include "core/disk_full.h"
#include "core/holds_error.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <typeinfo>

#include "core/async.h"
#include "core/logging.h"

namespace veltrix {

bool shouldSendError(std::exception_ptr error, const std::function<bool(std::exception_ptr)>& isNetworkFailure) {
  // A full disk is the machine's state, not a fault of the program.
  if (isDiskFull(error)) return false;
  if (!isNetworkFailure) return true;
  try {
    return !isNetworkFailure(error);
  } catch (...) {
    return true;
  }
}

std::optional<CrashReportEndpoint> parseCrashReportAddress(const QString& address) {
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  // The user name part carries the public key, so an address without one is refused.
  if (!url.isValid() || url.host().isEmpty() || url.userName().isEmpty()) return std::nullopt;
  if (url.scheme() != QStringLiteral("https") && url.scheme() != QStringLiteral("http")) return std::nullopt;
  QString path = url.path();
  // For the path /a/b/42 the slash is at 4: project 42, prefix /a/b, envelope path
  // /a/b/api/42/envelope/. A path that is empty or ends in a slash has no project and is refused.
  const auto slash = path.lastIndexOf(u'/');
  const QString project = path.mid(slash + 1);
  if (project.isEmpty()) return std::nullopt;
  const QString prefix = path.left(slash);
  QUrl envelope;
  envelope.setScheme(url.scheme());
  envelope.setHost(url.host());
  // port() is -1 when the address names none, and setPort(-1) leaves it out again.
  envelope.setPort(url.port());
  envelope.setPath(prefix + QStringLiteral("/api/") + project + QStringLiteral("/envelope/"));
  return CrashReportEndpoint{envelope, url.userName()};
}

HttpCrashReporter::HttpCrashReporter(QObject* parent)
    : CrashReporter(parent), network_(new QNetworkAccessManager(this)) {}

HttpCrashReporter::~HttpCrashReporter() = default;

void HttpCrashReporter::start(CrashReporterOptions options, std::function<void()> onStarted) {
  options_ = std::move(options);
  endpoint_ = options_.address.isEmpty() ? std::nullopt : parseCrashReportAddress(options_.address);
  if (!endpoint_) {
    qCDebug(logPlatform) << (options_.address.isEmpty() ? "Crash reports off: no address configured"
                                                        : "Crash reports off: the report address is not valid");
  } else {
    // The handler can outlive this reporter; with the guarded pointer it then only calls the
    // earlier handler.
    QPointer<HttpCrashReporter> self(this);
    // Shared, because the earlier handler is only known once the call that installs the new one
    // returns.
    auto previous = std::make_shared<UncaughtErrorHandler>();
    *previous = setUncaughtErrorHandler([self, previous](std::exception_ptr error) {
      if (*previous) (*previous)(error);
      if (self) self->capture(error);
    });
  }
  if (onStarted) onStarted();
}

void HttpCrashReporter::setUser(std::optional<CrashUser> user) { user_ = std::move(user); }

namespace {

std::string exceptionType(std::exception_ptr error) {
  // typeid on the reference gives the thrown class, not std::exception; the spelling of the name
  // depends on the compiler.
  return readError<std::exception>(
      error, [](const std::exception& e) { return std::string(typeid(e).name()); }, std::string("unknown"));
}

}  // namespace

void HttpCrashReporter::capture(std::exception_ptr error) {
  if (!endpoint_ || !error) return;
  if (!shouldSendError(error, options_.isNetworkFailure)) {
    Q_EMIT reportDropped();
    return;
  }
  // Id128 is 32 hex digits without dashes or braces; the envelope header and the event must carry
  // the same id.
  const std::string eventId = QUuid::createUuid().toString(QUuid::Id128).toStdString();
  nlohmann::json event = {
      {"event_id", eventId},
      {"timestamp", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()},
      {"platform", "native"},
      {"level", "error"},
      {"exception",
       {{"values",
         nlohmann::json::array({{{"type", exceptionType(error)}, {"value", describeError(error).toStdString()}}})}}}};
  if (!options_.release.isEmpty()) event["release"] = options_.release.toStdString();
  if (user_) event["user"] = {{"id", user_->id.toStdString()}, {"email", user_->email.toStdString()}};
  const nlohmann::json header = {{"event_id", eventId}};
  const nlohmann::json itemHeader = {{"type", "event"}};
  // Three lines: envelope header, item header, event. dump() without an indent writes no line
  // breaks and escapes those inside strings, so each part stays on its line.
  const std::string body = header.dump() + "\n" + itemHeader.dump() + "\n" + event.dump() + "\n";

  QNetworkRequest request(endpoint_->envelopeUrl);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-sentry-envelope"));
  request.setRawHeader("X-Sentry-Auth", "Sentry sentry_version=7, sentry_client=veltrix/1.0, sentry_key=" +
                                            endpoint_->publicKey.toUtf8());
  request.setTransferTimeout(30000);
  QNetworkReply* reply = network_->post(request, QByteArray::fromStdString(body));
  // With this as context the callback does not run once the reporter is gone. An HTTP error status
  // or the 30 s timeout also counts as not delivered, and the report is not sent again.
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    reply->deleteLater();
    const bool delivered = reply->error() == QNetworkReply::NoError;
    if (!delivered) qCWarning(logPlatform) << "Crash report not delivered: network error" << reply->error();
    Q_EMIT reportSent(delivered);
  });
}

}  // namespace veltrix
