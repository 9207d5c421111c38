#include "api/http_client.h"

#include "api/connection_slots.h"
#include "api/http_client_error.h"
#include "api/one_shot_body.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslError>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <utility>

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

enum class AbortReason { None, Cancel, ConnectTimeout, ReceiveTimeout, TooLarge, ReaderGaveUp };

bool isStatusError(QNetworkReply::NetworkError error) {
  // Content and server errors: Qt's names for an answer with an error status.
  // A re-send Qt could not make sits among them but is a closed connection,
  // also once the answer's status arrived.
  if (error == QNetworkReply::ContentReSendError) return false;
  return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
         (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

UnderlyingError socketFailure(QString message, std::optional<QString> osMessage = std::nullopt) {
  return {UnderlyingError::Type::Socket, std::move(message), std::move(osMessage)};
}

// A connection that closed before the answer was complete. Qt reports such a
// close as closed or as a re-send it could not make, depending on when it
// sees it; before the headers both are the one close that the interceptor
// sends again and that is a network failure (a reset is a socket failure).
UnderlyingError closedConnection(bool headersReceived) {
  return {UnderlyingError::Type::HttpProtocol,
          QLatin1String(headersReceived ? kClosedWhileReceiving : kClosedBeforeHeaders), std::nullopt};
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
      return {HttpErrorKind::Unknown, closedConnection(headersReceived)};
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
    case E::ContentReSendError:
      // Qt wanted to send the request again on its own after the connection
      // closed before the answer; the body never rewinds, so it gave up.
      return {HttpErrorKind::Unknown, closedConnection(headersReceived)};
    case E::TooManyRedirectsError:
      return {HttpErrorKind::Unknown,
              {UnderlyingError::Type::HttpProtocol, QStringLiteral("Redirect limit exceeded"), std::nullopt}};
    default:
      if (error >= E::ProtocolUnknownError && error <= E::ProtocolFailure)
        return {HttpErrorKind::Unknown, {UnderlyingError::Type::HttpProtocol, qtText, std::nullopt}};
      return {HttpErrorKind::Unknown, {UnderlyingError::Type::Other, qtText, std::nullopt}};
  }
}

}  // namespace

QCoro::Task<> Interceptor::onRequest(RequestOptions&) { co_return; }
QCoro::Task<> Interceptor::onResponse(HttpResponse&) { co_return; }
QCoro::Task<std::optional<HttpResponse>> Interceptor::onError(const HttpClientError&) { co_return std::nullopt; }

namespace {
const QString kWireSendsKey = QStringLiteral("wireSends");

void addWireSends(const RequestOptions& options, int sends) {
  options.extra->insert(kWireSendsKey, wireSends(options) + sends);
}
}  // namespace

bool mayGoOutAgain(const RequestOptions& options) { return options.method == "GET" && !options.sendOnce; }

int wireSends(const RequestOptions& options) {
  return options.extra ? options.extra->value(kWireSendsKey, 0).toInt() : 0;
}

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
    : options_(std::move(options)),
      network_(std::make_unique<QNetworkAccessManager>()),
      slots_(std::make_shared<ConnectionSlots>()) {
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

// ---- Building the request

void checkSendable(const RequestOptions& options, const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty())
    throw HttpClientError(HttpErrorKind::Unknown, options, QStringLiteral("Invalid request address"));
  if (!isAllowedServiceAddress(url))
    throw HttpClientError(HttpErrorKind::Unknown, options,
                          QStringLiteral("Refusing to send a request over plain http to a host that is not loopback"));
}

void checkNotCancelled(const RequestOptions& options) {
  if (options.cancelToken && options.cancelToken->isCancelled())
    throw HttpClientError(HttpErrorKind::Cancel, options, QStringLiteral("The request was cancelled."));
}

QString originOf(const QUrl& url) { return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery).toString(); }

// The body as a device that Qt cannot rewind (so it never re-sends on its
// own) and the request with its headers, the body's length among them.
std::pair<QNetworkRequest, OneShotBody*> composeRequest(const RequestOptions& options, const QUrl& url) {
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  request.setMaximumRedirectsAllowed(options.maxRedirects);
  request.setTransferTimeout(0);  // the watchdog's timers instead
  request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);

  const bool multipart = options.body.kind == RequestBody::Kind::Multipart;
  OneShotBody* body = nullptr;
  if (multipart) {
    const QByteArray boundary = OneShotBody::newBoundary();
    body = OneShotBody::multipart(options.body.multipart, boundary);
    request.setRawHeader("Content-Type", "multipart/form-data; boundary=\"" + boundary + '"');
  } else {
    body = OneShotBody::fromBytes(options.body.kind == RequestBody::Kind::None ? QByteArray() : options.body.bytes);
    if (options.contentType) request.setRawHeader("Content-Type", *options.contentType);
  }
  request.setHeader(QNetworkRequest::ContentLengthHeader, body->length());
  for (const auto& [name, value] : options.headers->pairs()) {
    if (multipart && name.compare("content-type", Qt::CaseInsensitive) == 0)
      continue;  // the multipart body brings its own, with the boundary
    request.setRawHeader(name, value);
  }
  return {request, body};
}

void checkFilesReadable(const RequestOptions& options) {
  for (const MultipartField& field : options.body.multipart) {
    if (field.filePath && !QFile(*field.filePath).open(QIODevice::ReadOnly))
      throw HttpClientError(HttpErrorKind::Unknown, options, QStringLiteral("Cannot read the file to upload"),
                            UnderlyingError{UnderlyingError::Type::Os, QStringLiteral("Cannot open file"), {}});
  }
}

// ---- The watchdog of one reply

// Less than this much of an answer within the receive time-out is no
// progress: a service that drips a byte at a time cannot hold a call open.
constexpr qint64 kReceiveProgressBytes = 4096;
constexpr qint64 kReadAheadBytes = 1024 * 1024;

// Runs the connect and receive time-outs and the cancel token over one
// reply, collects its redirects, and takes in the answer as it arrives,
// refusing one longer than the call allows.
class ReplyWatchdog : public QObject {
 public:
  ReplyWatchdog(QNetworkReply* reply, const RequestOptions& options, bool emptyBody, bool sendSignalled,
                std::chrono::milliseconds connectTimeout, std::chrono::milliseconds receiveTimeout)
      : reply_(reply),
        cancel_(options.cancelToken),
        sink_(options.bodySink),
        receiveTimeout_(receiveTimeout),
        limit_(options.answerLimit()) {
    // Qt reads ahead only this far; the rest waits in the socket until taken.
    // Its network thread drops a limit that reaches it before the request
    // started there, and then reads the whole answer ahead: the limit is
    // told again once the start is under way, and once the answer begins.
    reply->setReadBufferSize(kReadAheadBytes);
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (reply_) reply_->setReadBufferSize(kReadAheadBytes);
        },
        Qt::QueuedConnection);
    for (QTimer* timer : {&connectTimer_, &receiveTimer_}) {
      timer->setSingleShot(true);
      timer->setTimerType(Qt::PreciseTimer);
    }
    connect(&connectTimer_, &QTimer::timeout, this, [this] { abortFor(AbortReason::ConnectTimeout); });
    connect(&receiveTimer_, &QTimer::timeout, this, [this] { abortFor(AbortReason::ReceiveTimeout); });
    // The connect time-out runs while Qt opens a connection for the request
    // (a kept-alive one needs none); it ends once anything goes over the wire.
    // The receive time-out runs from when the request is out; a request
    // without a body is written as soon as the connection is up, so its
    // receive time-out runs from the start. Qt tells nothing when an empty
    // body device went out: over https the handshake ends the connect
    // time-out, and over plain http (loopback only) the receive time-out alone runs.
    const bool encrypted = options.uri().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    connect(reply, &QNetworkReply::socketStartedConnecting, this, [this, connectTimeout, sendSignalled, encrypted] {
      if (!receivedAny_ && (sendSignalled || encrypted)) connectTimer_.start(connectTimeout);
    });
    connect(reply, &QNetworkReply::encrypted, this, [this] { connectTimer_.stop(); });
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 done, qint64 total) {
      if (done > 0) connectTimer_.stop();
      if (total >= 0 && done == total) sent();
    });
    connect(reply, &QNetworkReply::requestSent, this, [this] {
      ++wireSends_;
      sent();
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
      reply_->setReadBufferSize(kReadAheadBytes);
      connectTimer_.stop();
      progressed();
      checkAnnouncedLength();
    });
    connect(reply, &QNetworkReply::readyRead, this, [this] { take(); });
    // Its manager gone first: a call waiting for the rest ends (as cancelled).
    connect(reply, &QObject::destroyed, this, [this] {
      if (drainer_) resumeDrainer();
    });
    connect(reply, &QNetworkReply::redirected, this, [this](const QUrl& to) { redirects_.append(to); });
    connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>&) { badCertificate_ = true; });
    if (cancel_) cancelId_ = cancel_->onCancel([this] { abortFor(AbortReason::Cancel); });
    if (sink_) {
      sink_->onRoom([this] {
        QMetaObject::invokeMethod(
            this, [this] { readOn(); }, Qt::QueuedConnection);
      });
    }
    if (emptyBody) {
      receiving_ = true;
      receiveTimer_.start(receiveTimeout_);
    }
  }
  ~ReplyWatchdog() override {
    if (cancel_) cancel_->removeListener(cancelId_);
    if (sink_) sink_->onRoom(nullptr);
  }

  // After the reply finished: stops the timers and takes the rest. A sink is
  // still handed the rest a piece per turn of the event loop as it makes
  // room (Qt may have read far ahead); `untilDrained()` waits for that.
  void finish() {
    connectTimer_.stop();
    receiveTimer_.stop();
    finished_ = true;
    take();
  }
  struct Drain {
    ReplyWatchdog& watchdog;
    bool await_ready() const { return watchdog.drained(); }
    void await_suspend(std::coroutine_handle<> handle) { watchdog.drainer_ = handle; }
    void await_resume() const {}
  };
  Drain untilDrained() { return Drain{*this}; }
  // The body ended before its announced length, though Qt told of no error:
  // a connection closed mid-body is now and then reported as a success.
  bool cutShort(const QByteArray& method) const {
    if (method == "HEAD" || !reply_ || reply_->hasRawHeader("Content-Encoding")) return false;
    // Answers that never carry a body, whatever length they announce.
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 204 || status == 304) return false;
    bool known = false;
    const qint64 announced = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    return known && streamed_ + qint64(body_.size()) < announced;
  }
  AbortReason reason() const { return reason_; }
  // How often Qt wrote a request without a body device: more than once when
  // it re-sent it on its own.
  int wireSends() const { return wireSends_; }
  QByteArray takeBody() { return std::move(body_); }
  const QList<QUrl>& redirects() const { return redirects_; }
  bool badCertificate() const { return badCertificate_; }

 private:
  // Aborting finishes the reply, which resumes the waiting call; do it from
  // the event loop, never from inside a timer or a cancel call.
  void abortFor(AbortReason why) {
    QMetaObject::invokeMethod(
        this,
        [this, why] {
          if (!reply_ || reply_->isFinished() || reason_ != AbortReason::None) return;
          reason_ = why;
          reply_->abort();
        },
        Qt::QueuedConnection);
  }
  // Decided at once, unlike the time-outs: an answer that ends before the
  // abort runs is still refused, never handed on with its body dropped.
  void refuse() {
    body_.clear();
    body_.squeeze();
    if (reason_ != AbortReason::None) return;
    reason_ = AbortReason::TooLarge;
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (reply_ && !reply_->isFinished()) reply_->abort();
        },
        Qt::QueuedConnection);
  }
  void sent() {
    connectTimer_.stop();
    if (!receiving_) {
      receiving_ = true;
      receiveTimer_.start(receiveTimeout_);
    }
  }
  void progressed() {
    receiving_ = true;
    receivedAny_ = true;
    sinceRestart_ = 0;
    receiveTimer_.start(receiveTimeout_);
  }
  void checkAnnouncedLength() {
    bool known = false;
    const qint64 announced = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && announced > limit_) {
      refuse();
    } else if (known && announced > 0 && body_.isEmpty() && !streams()) {
      body_.reserve(qsizetype(announced));
    }
  }
  // A successful answer's body goes to the sink, when the call has one.
  bool streams() const {
    if (!sink_) return false;
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status <= 299;
  }
  void take() {
    takeAvailable();
    if (finished_ && drainer_ && drained()) resumeDrainer();
  }
  bool drained() const {
    return !reply_ || reason_ != AbortReason::None || readerGone_ || !streams() || reply_->bytesAvailable() <= 0;
  }
  // From the event loop: the frame resumed owns this watchdog.
  void resumeDrainer() {
    const std::coroutine_handle<> handle = std::exchange(drainer_, {});
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self = QPointer<ReplyWatchdog>(this), handle] {
          if (self) handle.resume();
        },
        Qt::QueuedConnection);
  }
  void takeAvailable() {
    if (!reply_ || reason_ != AbortReason::None || readerGone_) return;
    const bool streaming = streams();
    // A full sink holds the rest in the network's buffers; its time to
    // take it is not the service's time to send it.
    if (streaming && sinkFull_) return;
    const qint64 available = reply_->bytesAvailable();
    if (available <= 0) return;
    if (streamed_ + qint64(body_.size()) + available > limit_) {
      refuse();
      return;
    }
    if (!streaming) {
      const qsizetype at = body_.size();
      body_.resize(at + qsizetype(available));
      const qint64 got = std::max<qint64>(reply_->read(body_.data() + at, available), 0);
      body_.resize(at + qsizetype(got));
      noteReceived(got);
      return;
    }
    // A piece at a time, the event loop turning in between: what Qt read
    // ahead may be far more than one turn should copy.
    const qint64 size = std::min<qint64>(available, kBodyPieceBytes);
    QByteArray piece = reply_->read(size);
    if (available > size)
      QMetaObject::invokeMethod(
          this, [this] { take(); }, Qt::QueuedConnection);
    streamed_ += piece.size();
    noteReceived(piece.size());
    if (!sink_->take(std::move(piece))) {
      sinkFull_ = true;
      receiveTimer_.stop();
    }
  }
  // Nobody reads the rest: an endless answer would otherwise be read to the
  // call's limit. A finished reply only stops handing on what it holds.
  void readerGaveUp() {
    readerGone_ = true;
    if (finished_) {
      if (drainer_) resumeDrainer();
      return;
    }
    abortFor(AbortReason::ReaderGaveUp);
  }
  void noteReceived(qint64 bytes) {
    sinceRestart_ += bytes;
    if (sinceRestart_ >= kReceiveProgressBytes) progressed();
  }
  // The sink has room again: the receive time-out runs anew from here.
  void readOn() {
    if (!readerGone_ && sink_->readerGaveUp()) readerGaveUp();
    if (readerGone_ || !sinkFull_) return;
    sinkFull_ = false;
    if (!reply_ || reason_ != AbortReason::None) return;
    if (receiving_ && !finished_) {
      sinceRestart_ = 0;
      receiveTimer_.start(receiveTimeout_);
    }
    take();
  }

  // Gone when its manager went first (the program shutting down): the
  // queued steps below then find nothing to do.
  QPointer<QNetworkReply> reply_;
  std::shared_ptr<CancelToken> cancel_;
  std::shared_ptr<BodySink> sink_;
  std::chrono::milliseconds receiveTimeout_;
  qint64 limit_;
  QTimer connectTimer_;
  QTimer receiveTimer_;
  AbortReason reason_ = AbortReason::None;
  QByteArray body_;
  qint64 streamed_ = 0;  // bytes handed to the sink
  bool finished_ = false;
  bool sinkFull_ = false;
  bool readerGone_ = false;
  int wireSends_ = 0;
  std::coroutine_handle<> drainer_;  // the call waiting for the rest to go to the sink
  qint64 sinceRestart_ = 0;
  bool receiving_ = false;
  bool receivedAny_ = false;
  QList<QUrl> redirects_;
  bool badCertificate_ = false;
  int cancelId_ = -1;
};

// ---- Reading the answer and mapping failures

HttpResponse readResponse(QNetworkReply& reply, const RequestOptions& options, ReplyWatchdog& watchdog) {
  HttpResponse response;
  response.request = options;
  const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  response.statusCode = status.isValid() ? status.toInt() : 0;
  response.statusMessage = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
  for (const auto& [name, value] : reply.rawHeaderPairs()) response.headers.add(name, value);
  response.redirects = watchdog.redirects();
  response.body = watchdog.takeBody();
  return response;
}

void throwIfAborted(AbortReason reason, const RequestOptions& options, const HttpResponse& response,
                    std::chrono::milliseconds connectTimeout, std::chrono::milliseconds receiveTimeout) {
  switch (reason) {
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
    case AbortReason::TooLarge: {
      HttpResponse head = response;
      head.body.clear();
      throw HttpClientError(HttpErrorKind::Unknown, options,
                            QStringLiteral("The answer is larger than the %1 bytes this request takes; it was refused.")
                                .arg(options.answerLimit()),
                            std::nullopt, head.statusCode > 0 ? std::optional<HttpResponse>(head) : std::nullopt);
    }
    case AbortReason::ReaderGaveUp:
      throw HttpClientError(HttpErrorKind::Cancel, options,
                            QStringLiteral("The answer's reader stopped before its end; the call was ended."));
    case AbortReason::None:
      break;
  }
}

// The answer as the call's result, or the failure it stands for.
HttpResponse judge(QNetworkReply::NetworkError error, const QString& errorText, HttpResponse response, const QUrl& url,
                   bool badCertificate) {
  const RequestOptions& options = response.request;
  const bool answered = response.statusCode > 0;
  if (error == QNetworkReply::InsecureRedirectError && answered)
    throw HttpClientError(HttpErrorKind::BadResponse, options,
                          QStringLiteral("Redirect to another origin refused (status %1).").arg(response.statusCode),
                          std::nullopt, response);
  if (error == QNetworkReply::NoError || (isStatusError(error) && answered)) {
    if (response.statusCode < 200 || response.statusCode > 299)
      throw HttpClientError(
          HttpErrorKind::BadResponse, options,
          QStringLiteral("The request returned an invalid status code of %1.").arg(response.statusCode), std::nullopt,
          response);
    return response;
  }
  auto [kind, cause] = mapFailure(error, errorText, url, answered, badCertificate);
  throw HttpClientError(kind, options, std::nullopt, std::move(cause),
                        answered ? std::optional<HttpResponse>(std::move(response)) : std::nullopt);
}

}  // namespace

QCoro::Task<HttpResponse> HttpClient::send(RequestOptions options) {
  const auto connectTimeout = options.connectTimeout.value_or(options_.connectTimeout);
  const auto receiveTimeout = options.receiveTimeout.value_or(options_.receiveTimeout);
  if (options_.maxAnswerBytes) options.maxAnswerBytes = std::min(options.answerLimit(), *options_.maxAnswerBytes);
  const QUrl url = options.uri();
  checkSendable(options, url);
  checkNotCancelled(options);
  checkFilesReadable(options);

  const QString origin = originOf(url);
  // The slots outlive a client gone while the request waited; the request then ends as cancelled.
  const LivenessToken clientAlive = liveness_.token();
  const std::shared_ptr<ConnectionSlots> slots = slots_;
  auto waiting = slots->acquire(origin, options.cancelToken);
  if (!co_await std::move(waiting))
    throw HttpClientError(HttpErrorKind::Cancel, options, QStringLiteral("The request was cancelled."));
  SlotLease lease(slots, origin);
  if (!clientAlive) throw HttpClientError(HttpErrorKind::Cancel, options, QStringLiteral("The request was cancelled."));

  auto [request, body] = composeRequest(options, url);
  // Qt re-sends on its own, whatever the method, a request whose connection
  // closes before the answer, unless it would have to rewind its body
  // device, which this one never does. An empty body of a request that may
  // go out again goes without a device the first time all the same: only
  // then does Qt signal that the request went out. Its own re-send is then
  // counted, and a request that already went out goes with the device, so
  // that no send adds another.
  const bool withDevice = body->length() > 0 || wireSends(options) > 0 || !mayGoOutAgain(options);
  QNetworkReply* reply = network_->sendCustomRequest(request, options.method, withDevice ? body : nullptr);
  body->setParent(reply);
  QPointer<QNetworkReply> alive(reply);
  const bool emptyBody = body->length() == 0;
  ReplyWatchdog watchdog(reply, options, emptyBody, !(emptyBody && withDevice), connectTimeout, receiveTimeout);

  co_await reply;
  addWireSends(options, withDevice ? 1 : watchdog.wireSends());

  if (!alive) throw HttpClientError(HttpErrorKind::Cancel, options, QStringLiteral("The request was cancelled."));
  watchdog.finish();
  co_await watchdog.untilDrained();
  if (!alive) throw HttpClientError(HttpErrorKind::Cancel, options, QStringLiteral("The request was cancelled."));
  QNetworkReply::NetworkError error = reply->error();
  if (error == QNetworkReply::NoError && watchdog.cutShort(options.method))
    error = QNetworkReply::RemoteHostClosedError;
  HttpResponse response = readResponse(*reply, options, watchdog);
  const QString errorText = reply->errorString();
  reply->deleteLater();
  throwIfAborted(watchdog.reason(), options, response, connectTimeout, receiveTimeout);
  co_return judge(error, errorText, std::move(response), url, watchdog.badCertificate());
}

}  // namespace veltrix::api
