#include "api/http_client.h"

#include "api/http_client_error.h"

#include <QFile>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslError>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>

namespace veltrix::api {
namespace {

// A duration as H:MM:SS.micro, the way the time-out messages show it.
QString durationText(std::chrono::milliseconds d) {
  const qint64 ms = d.count();
  return QStringLiteral("%1:%2:%3.%4")
      .arg(ms / 3'600'000)
      .arg((ms / 60'000) % 60, 2, 10, QLatin1Char('0'))
      .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
      .arg((ms % 1000) * 1000, 6, 10, QLatin1Char('0'));
}

enum class AbortReason { None, Cancel, ConnectTimeout, ReceiveTimeout };

bool isStatusError(QNetworkReply::NetworkError error) {
  // Content and server errors: Qt's names for an answer with an error status.
  return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
         (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

UnderlyingError socketFailure(QString message, std::optional<QString> osMessage = std::nullopt) {
  return {UnderlyingError::Type::Socket, std::move(message), std::move(osMessage)};
}

// Qt reports network failures by code; the network-failure test knows them by
// the texts the platform's sockets give, so each code gets the text of its kind.
std::pair<HttpErrorKind, UnderlyingError> mapFailure(QNetworkReply::NetworkError error, const QString& qtText,
                                                     const QUrl& url, bool headersReceived, bool badCertificate) {
  using E = QNetworkReply::NetworkError;
  switch (error) {
    case E::ConnectionRefusedError:
    case E::ProxyConnectionRefusedError:
      return {HttpErrorKind::ConnectionError, socketFailure(QStringLiteral("Connection refused"))};
    case E::HostNotFoundError:
    case E::ProxyNotFoundError:
      return {HttpErrorKind::ConnectionError,
              socketFailure(QStringLiteral("Failed host lookup: '%1'").arg(url.host()))};
    case E::RemoteHostClosedError:
    case E::ProxyConnectionClosedError:
      return {HttpErrorKind::Unknown,
              {UnderlyingError::Type::HttpProtocol,
               headersReceived ? QStringLiteral("Connection closed while receiving data")
                               : QStringLiteral("Connection closed before full header was received"),
               std::nullopt}};
    case E::TimeoutError:
    case E::ProxyTimeoutError:
      return {HttpErrorKind::ConnectionError, socketFailure(QStringLiteral("Read failed: ") + qtText)};
    case E::TemporaryNetworkFailureError:
    case E::NetworkSessionFailedError:
    case E::UnknownNetworkError:
    case E::BackgroundRequestNotAllowedError:
      return {HttpErrorKind::ConnectionError, socketFailure(qtText, QStringLiteral("No route to host"))};
    case E::SslHandshakeFailedError:
      if (badCertificate) return {HttpErrorKind::BadCertificate, {UnderlyingError::Type::Tls, qtText, std::nullopt}};
      return {HttpErrorKind::ConnectionError,
              {UnderlyingError::Type::Tls,
               qtText.contains(QLatin1String("closed"), Qt::CaseInsensitive)
                   ? QStringLiteral("Connection terminated during handshake")
                   : qtText,
               std::nullopt}};
    case E::TooManyRedirectsError:
      return {HttpErrorKind::Unknown, {UnderlyingError::Type::HttpProtocol, QStringLiteral("Redirect limit exceeded"),
                                       std::nullopt}};
    default:
      if (error >= E::ProtocolUnknownError && error <= E::ProtocolFailure)
        return {HttpErrorKind::Unknown, {UnderlyingError::Type::HttpProtocol, qtText, std::nullopt}};
      return {HttpErrorKind::Unknown, {UnderlyingError::Type::Other, qtText, std::nullopt}};
  }
}

QHttpMultiPart* buildMultipart(const QList<MultipartField>& fields) {
  auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  for (const MultipartField& field : fields) {
    QHttpPart part;
    // Names are ours (fixed field names), never user text.
    QByteArray disposition = "form-data; name=\"" + field.name.toUtf8() + '"';
    if (field.filePath) {
      disposition += "; filename=\"" + field.fileName.toUtf8() + '"';
      part.setRawHeader("Content-Type", field.contentType);
      auto* file = new QFile(*field.filePath, multipart);
      if (!file->open(QIODevice::ReadOnly)) {
        delete multipart;
        return nullptr;
      }
      part.setBodyDevice(file);
    } else {
      part.setBody(field.value);
    }
    part.setRawHeader("Content-Disposition", disposition);
    multipart->append(part);
  }
  return multipart;
}

}  // namespace

QCoro::Task<> Interceptor::onRequest(RequestOptions&) { co_return; }
QCoro::Task<> Interceptor::onResponse(HttpResponse&) { co_return; }
QCoro::Task<std::optional<HttpResponse>> Interceptor::onError(const HttpClientError&) { co_return std::nullopt; }

bool isAllowedServiceAddress(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https")) return true;
  if (scheme != QLatin1String("http")) return false;
  const QString host = url.host();
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

HttpClient::HttpClient(BaseOptions options)
    : options_(std::move(options)), network_(std::make_unique<QNetworkAccessManager>()) {
  network_->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

HttpClient::~HttpClient() = default;

void HttpClient::addInterceptor(std::shared_ptr<Interceptor> interceptor) {
  interceptors_.push_back(std::move(interceptor));
}

QCoro::Task<HttpResponse> HttpClient::fetch(RequestOptions options) {
  if (options.baseUrl.isEmpty()) options.baseUrl = options_.baseUrl;
  if (!options.headers) options.headers = std::make_shared<Headers>();
  if (!options.extra) options.extra = std::make_shared<QVariantMap>();
  const auto interceptors = interceptors_;
  std::optional<HttpClientError> failure;
  try {
    for (const auto& interceptor : interceptors) {
      auto step = interceptor->onRequest(options);
      co_await std::move(step);
    }
    auto sending = send(options);
    HttpResponse response = co_await std::move(sending);
    for (const auto& interceptor : interceptors) {
      auto step = interceptor->onResponse(response);
      co_await std::move(step);
    }
    co_return response;
  } catch (const HttpClientError& error) {
    failure.emplace(error);
  }
  for (const auto& interceptor : interceptors) {
    auto step = interceptor->onError(*failure);
    std::optional<HttpResponse> resolved = co_await std::move(step);
    if (resolved) co_return std::move(*resolved);
  }
  throw *failure;
}

namespace {

// A large answer is copied out of the reply a slice at a time, with a turn of
// the event loop between slices: taking it in one piece holds up the window
// for as long as it takes to copy hundreds of megabytes.
QCoro::Task<QByteArray> readBodyInSlices(QPointer<QNetworkReply> reply) {
  constexpr qint64 kSlice = 256 * 1024;
  QByteArray body;
  const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
  if (length > 0 && length <= (qint64(1) << 31)) body.reserve(qsizetype(length));
  while (reply && reply->bytesAvailable() > 0) {
    const qsizetype at = body.size();
    body.resize(at + qsizetype(kSlice));
    const qint64 got = reply->read(body.data() + at, kSlice);
    body.resize(at + qsizetype(std::max<qint64>(got, 0)));
    if (got <= 0) break;
    if (reply->bytesAvailable() > 0) {
      auto pausing = QCoro::sleepFor(std::chrono::milliseconds(0));
      co_await std::move(pausing);
    }
  }
  co_return body;
}

}  // namespace

QCoro::Task<HttpResponse> HttpClient::send(RequestOptions options) {
  const auto connectTimeout = options.connectTimeout.value_or(options_.connectTimeout);
  const auto receiveTimeout = options.receiveTimeout.value_or(options_.receiveTimeout);
  const QUrl url = options.uri();
  if (!url.isValid() || url.host().isEmpty())
    throw HttpClientError(HttpErrorKind::Unknown, options, QStringLiteral("Invalid request address"));
  if (!isAllowedServiceAddress(url))
    throw HttpClientError(HttpErrorKind::Unknown, options,
                          QStringLiteral("Refusing to send a request over plain http to a host that is not loopback"));
  if (options.cancelToken && options.cancelToken->isCancelled())
    throw HttpClientError(HttpErrorKind::Cancel, options, QStringLiteral("The request was cancelled."));

  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  request.setMaximumRedirectsAllowed(options.maxRedirects);
  request.setTransferTimeout(0);  // our own timers below
  if (options.contentType && options.body.kind != RequestBody::Kind::Multipart)
    request.setRawHeader("Content-Type", *options.contentType);
  for (const auto& [name, value] : options.headers->pairs()) {
    if (options.body.kind == RequestBody::Kind::Multipart && name.compare("content-type", Qt::CaseInsensitive) == 0)
      continue;  // the multipart body brings its own, with the boundary
    request.setRawHeader(name, value);
  }

  QNetworkReply* reply = nullptr;
  switch (options.body.kind) {
    case RequestBody::Kind::None:
      reply = network_->sendCustomRequest(request, options.method);
      break;
    case RequestBody::Kind::Json:
    case RequestBody::Kind::Form:
      reply = network_->sendCustomRequest(request, options.method, options.body.bytes);
      break;
    case RequestBody::Kind::Multipart: {
      QHttpMultiPart* multipart = buildMultipart(options.body.multipart);
      if (!multipart)
        throw HttpClientError(HttpErrorKind::Unknown, options, QStringLiteral("Cannot read the file to upload"),
                              UnderlyingError{UnderlyingError::Type::Os, QStringLiteral("Cannot open file"), {}});
      reply = network_->sendCustomRequest(request, options.method, multipart);
      multipart->setParent(reply);
      break;
    }
  }

  auto reason = std::make_shared<AbortReason>(AbortReason::None);
  QList<QUrl> redirects;
  bool badCertificate = false;
  QTimer connectTimer;
  QTimer receiveTimer;
  connectTimer.setSingleShot(true);
  receiveTimer.setSingleShot(true);
  // Aborting finishes the reply, which resumes this coroutine; do it from the
  // event loop, never from inside a timer or a cancel call of this frame.
  auto abortFor = [reply, reason](AbortReason why) {
    QMetaObject::invokeMethod(
        reply,
        [reply, reason, why] {
          if (reply->isFinished()) return;
          *reason = why;
          reply->abort();
        },
        Qt::QueuedConnection);
  };
  QObject::connect(&connectTimer, &QTimer::timeout, reply, [abortFor] { abortFor(AbortReason::ConnectTimeout); });
  QObject::connect(&receiveTimer, &QTimer::timeout, reply, [abortFor] { abortFor(AbortReason::ReceiveTimeout); });
  // Connected once anything goes over the wire; then the receive time-out runs,
  // restarted by every answer byte.
  auto connected = [&connectTimer] { connectTimer.stop(); };
  auto sent = [&connectTimer, &receiveTimer, receiveTimeout] {
    connectTimer.stop();
    receiveTimer.start(receiveTimeout);
  };
  auto received = [&connectTimer, &receiveTimer, receiveTimeout] {
    connectTimer.stop();
    receiveTimer.start(receiveTimeout);
  };
  QObject::connect(reply, &QNetworkReply::encrypted, &connectTimer, connected);
  QObject::connect(reply, &QNetworkReply::uploadProgress, &connectTimer,
                   [connected, sent](qint64 done, qint64 total) {
                     if (done > 0) connected();
                     if (total >= 0 && done == total) sent();
                   });
  QObject::connect(reply, &QNetworkReply::requestSent, &connectTimer, sent);
  QObject::connect(reply, &QNetworkReply::metaDataChanged, &connectTimer, received);
  QObject::connect(reply, &QNetworkReply::readyRead, &connectTimer, received);
  QObject::connect(reply, &QNetworkReply::redirected, &connectTimer,
                   [&redirects](const QUrl& to) { redirects.append(to); });
  QObject::connect(reply, &QNetworkReply::sslErrors, &connectTimer,
                   [&badCertificate](const QList<QSslError>&) { badCertificate = true; });
  int cancelId = -1;
  if (options.cancelToken)
    cancelId = options.cancelToken->onCancel([abortFor] { abortFor(AbortReason::Cancel); });
  connectTimer.start(connectTimeout);

  co_await reply;

  connectTimer.stop();
  receiveTimer.stop();
  if (options.cancelToken) options.cancelToken->removeListener(cancelId);

  HttpResponse response;
  response.request = options;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  response.statusCode = status.isValid() ? status.toInt() : 0;
  response.statusMessage = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
  for (const auto& [name, value] : reply->rawHeaderPairs()) response.headers.add(name, value);
  response.redirects = redirects;
  QPointer<QNetworkReply> alive(reply);
  auto reading = readBodyInSlices(alive);
  response.body = co_await std::move(reading);
  if (!alive) throw HttpClientError(HttpErrorKind::Cancel, options, QStringLiteral("The request was cancelled."));
  const QNetworkReply::NetworkError error = reply->error();
  const QString errorText = reply->errorString();
  reply->deleteLater();

  switch (*reason) {
    case AbortReason::Cancel:
      throw HttpClientError(HttpErrorKind::Cancel, options, QStringLiteral("The request was cancelled."));
    case AbortReason::ConnectTimeout:
      throw HttpClientError(HttpErrorKind::ConnectionTimeout, options,
                            QStringLiteral("The request connection took longer than %1 and it was aborted.")
                                .arg(durationText(connectTimeout)));
    case AbortReason::ReceiveTimeout:
      throw HttpClientError(HttpErrorKind::ReceiveTimeout, options,
                            QStringLiteral("The request took longer than %1 to receive data. It was aborted.")
                                .arg(durationText(receiveTimeout)));
    case AbortReason::None:
      break;
  }

  const bool answered = response.statusCode > 0;
  if (error == QNetworkReply::InsecureRedirectError && answered)
    throw HttpClientError(HttpErrorKind::BadResponse, options,
                          QStringLiteral("Redirect to another origin refused (status %1).").arg(response.statusCode),
                          std::nullopt, response);
  if (error == QNetworkReply::NoError || (isStatusError(error) && answered)) {
    if (response.statusCode < 200 || response.statusCode > 299)
      throw HttpClientError(HttpErrorKind::BadResponse, options,
                            QStringLiteral("The request returned an invalid status code of %1.")
                                .arg(response.statusCode),
                            std::nullopt, response);
    co_return response;
  }
  auto [kind, cause] = mapFailure(error, errorText, url, answered, badCertificate);
  throw HttpClientError(kind, options, std::nullopt, std::move(cause),
                        answered ? std::optional<HttpResponse>(response) : std::nullopt);
}

}  // namespace veltrix::api
