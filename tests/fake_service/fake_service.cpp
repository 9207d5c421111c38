/*
 * Runs a small HTTP server on a Qt event loop, giving scripted answers and keeping a record of
 * what was asked. Bytes gather in a buffer per connection until parseRequest finds a whole
 * request; onReadyRead then records it, and handle picks an answer and sends it now, after a delay
 * or once a condition holds. A connection has one answer pending at a time: its busy flag holds
 * back later requests until write clears it. The timers belong to the socket, so a client that
 * goes away takes its unsent answers with it.
 */
#include "fake_service/fake_service.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>

namespace veltrix::test {
namespace {

QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// Only the given name is lowered here, so the list must already hold its names in lower case, as
// parseRequest and multipart store them. With duplicates the first one wins.
QByteArray firstHeader(const HeaderList& headers, const QByteArray& name) {
  const QByteArray lower = name.toLower();
  for (const auto& [key, value] : headers)
    if (key == lower) return value;
  return {};
}

// Reads a header parameter such as boundary="x" or name="file".
std::optional<QByteArray> headerParam(const QByteArray& header, const QByteArray& param) {
  // The parameter name must be passed in lower case, because only the header's side is lowered. A
  // missing parameter gives nullopt, while name="" gives an empty value, so callers can tell the
  // two apart.
  for (QByteArray piece : header.split(';')) {
    piece = piece.trimmed();
    const int eq = piece.indexOf('=');
    if (eq < 0 || piece.left(eq).trimmed().toLower() != param) continue;
    QByteArray value = piece.mid(eq + 1).trimmed();
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) value = value.mid(1, value.size() - 2);
    return value;
  }
  return std::nullopt;
}

// Result of parsing one request from the front of a buffer.
enum class Parse { Incomplete, Done, Bad };

// The request and the count of bytes it took from the buffer, which is set only when parsing ends
// in Done.
struct Parsed {
  RecordedRequest request;
  bool keepAlive = true;
  qsizetype consumed = 0;
};

// Decodes a chunked body from start, appending to body and setting end just past it. For
// "4\r\nWiki\r\n0\r\n\r\n" from 0, the size line ends at 1, the data starts at 3, the next size
// line at 9, and end becomes 14.
Parse parseChunked(const QByteArray& buffer, qsizetype start, QByteArray& body, qsizetype& end) {
  qsizetype pos = start;
  while (true) {
    const qsizetype lineEnd = buffer.indexOf("\r\n", pos);
    if (lineEnd < 0) return Parse::Incomplete;
    bool ok = false;
    // The size is hexadecimal, and whatever follows a semicolon on the line is dropped: "1A;x=1"
    // reads as 26.
    const qsizetype size = buffer.mid(pos, lineEnd - pos).split(';').first().trimmed().toLongLong(&ok, 16);
    if (!ok) return Parse::Bad;
    pos = lineEnd + 2;
    if (size == 0) {
      const qsizetype trailerEnd = buffer.indexOf("\r\n", pos);
      if (trailerEnd < 0) return Parse::Incomplete;
      end = trailerEnd + 2;
      return Parse::Done;
    }
    // The two extra bytes are the CRLF that closes the chunk's data. Waiting for them too keeps
    // the next round from starting in the middle of a line end.
    if (buffer.size() < pos + size + 2) return Parse::Incomplete;
    body += buffer.mid(pos, size);
    pos += size + 2;
  }
}

// Starts from the first byte on each call and keeps nothing between calls. The caller must pass a
// fresh Parsed each time, since headers and chunks are appended and a second run over the same one
// would double them.
Parse parseRequest(const QByteArray& buffer, Parsed& out) {
  const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
  if (headEnd < 0) return Parse::Incomplete;
  // Splitting at the line feed leaves a carriage return on the lines, which the trimming below
  // removes.
  const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
  const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
  if (requestLine.size() != 3) return Parse::Bad;
  RecordedRequest& r = out.request;
  r.method = requestLine[0];
  r.target = requestLine[1];
  const bool http10 = requestLine[2] == "HTTP/1.0";
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) return Parse::Bad;
    r.headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
  }
  const qsizetype q = r.target.indexOf('?');
  r.rawPath = q < 0 ? r.target : r.target.left(q);
  r.rawQuery = q < 0 ? QByteArray() : r.target.mid(q + 1);
  // A plus sign stays a plus in the path; only the query and forms read it as a blank.
  r.path = percentDecode(r.rawPath, false);
  r.query = parseUrlEncoded(r.rawQuery);

  const QByteArray connection = firstHeader(r.headers, "connection").toLower();
  // HTTP/1.0 closes unless the client asks for keep-alive; other versions stay open unless it asks
  // for close.
  out.keepAlive = http10 ? connection == "keep-alive" : connection != "close";

  const qsizetype bodyStart = headEnd + 4;
  // Checked before Content-Length, so a chunked request is measured by its chunks even when it
  // also states a length.
  if (firstHeader(r.headers, "transfer-encoding").toLower().contains("chunked")) {
    qsizetype end = 0;
    const Parse state = parseChunked(buffer, bodyStart, r.body, end);
    if (state != Parse::Done) return state;
    out.consumed = end;
    return Parse::Done;
  }
  bool ok = true;
  const QByteArray lengthText = firstHeader(r.headers, "content-length");
  // A request without a length has no body. The empty text must be caught first, because
  // converting it would clear ok and turn a plain GET into a bad request.
  const qsizetype length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
  if (!ok || length < 0) return Parse::Bad;
  if (buffer.size() < bodyStart + length) return Parse::Incomplete;
  r.body = buffer.mid(bodyStart, length);
  // With a head whose blank line starts at byte 50 and a body of 10, the body begins at 54 and 64
  // bytes are consumed. What lies beyond belongs to the next request.
  out.consumed = bodyStart + length;
  return Parse::Done;
}

}  // namespace

// ---- FakeResponse

FakeResponse FakeResponse::json(QByteArray body, int status) {
  FakeResponse r;
  r.status = status;
  r.body = std::move(body);
  r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
  return r;
}

FakeResponse FakeResponse::empty(int status) {
  FakeResponse r;
  r.status = status;
  return r;
}

FakeResponse FakeResponse::bytes(QByteArray body, QByteArray contentType) {
  FakeResponse r;
  r.body = std::move(body);
  r.headers.append(qMakePair(QByteArray("Content-Type"), std::move(contentType)));
  return r;
}

FakeResponse& FakeResponse::header(QByteArray name, QByteArray value) {
  headers.append({std::move(name), std::move(value)});
  return *this;
}

FakeResponse& FakeResponse::after(std::chrono::milliseconds wait) {
  delay = wait;
  return *this;
}

// A condition takes precedence over a delay set with after: handle looks at it first and then
// ignores the delay.
FakeResponse& FakeResponse::when(std::function<bool()> condition) {
  ready = std::move(condition);
  return *this;
}

// The condition stays false, so the request is recorded but its answer is held until the socket
// goes.
FakeResponse& FakeResponse::never() {
  return when([] { return false; });
}

// ---- RecordedRequest

bool RecordedRequest::hasHeader(const QByteArray& name) const {
  const QByteArray lower = name.toLower();
  for (const auto& [key, value] : headers)
    if (key == lower) return true;
  return false;
}

QByteArray RecordedRequest::header(const QByteArray& name) const { return firstHeader(headers, name); }

// Tells a key sent without a value from one not sent, which queryValue returns as empty in both
// cases.
bool RecordedRequest::hasQuery(const QString& key) const {
  for (const auto& [k, v] : query)
    if (k == key) return true;
  return false;
}

QString RecordedRequest::queryValue(const QString& key) const {
  for (const auto& [k, v] : query)
    if (k == key) return v;
  return {};
}

QStringList RecordedRequest::queryKeys() const {
  QStringList keys;
  for (const auto& pair : query) keys << pair.first;
  return keys;
}

QList<QPair<QString, QString>> RecordedRequest::form() const { return parseUrlEncoded(body); }

// Walks from delimiter to delimiter. A part counts only if another delimiter follows it, so a body
// cut off in its last part yields just the parts before. Without a boundary in the content type
// the list is empty.
QList<MultipartPart> RecordedRequest::multipart() const {
  QList<MultipartPart> parts;
  const auto boundary = headerParam(header("content-type"), "boundary");
  if (!boundary) return parts;
  const QByteArray delimiter = "--" + *boundary;
  qsizetype pos = body.indexOf(delimiter);
  while (pos >= 0) {
    pos += delimiter.size();
    // Two dashes right after the delimiter mark the end of the whole body.
    if (body.mid(pos, 2) == "--") break;
    pos += 2;  // CRLF after the delimiter
    // The CRLF before a delimiter belongs to the delimiter, so searching for both together keeps
    // it out of the part's data.
    const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
    if (next < 0) break;
    const QByteArray chunk = body.mid(pos, next - pos);
    const qsizetype headEnd = chunk.indexOf("\r\n\r\n");
    MultipartPart part;
    const QByteArray head = headEnd < 0 ? chunk : chunk.left(headEnd);
    for (const QByteArray& line : head.split('\n')) {
      const qsizetype colon = line.indexOf(':');
      if (colon <= 0) continue;
      part.headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    part.data = headEnd < 0 ? QByteArray() : chunk.mid(headEnd + 4);
    const QByteArray disposition = firstHeader(part.headers, "content-disposition");
    part.name = headerParam(disposition, "name").value_or(QByteArray());
    part.fileName = headerParam(disposition, "filename");
    part.contentType = firstHeader(part.headers, "content-type");
    parts.append(part);
    // Skips that CRLF and lands on the delimiter itself, where the loop expects to stand.
    pos = next + 2;
  }
  return parts;
}

// ---- FakeService

struct FakeService::Connection {
  int index = 0;
  // Bytes received but not yet taken by a parsed request; may already hold the start of the next
  // one.
  QByteArray buffer;
  bool busy = false;  // an answer is pending; later requests wait for it
};

FakeService::FakeService(QString prefix, QObject* parent)
    : QObject(parent), prefix_(std::move(prefix)), server_(new QTcpServer(this)) {
  fallback_ = [](const RecordedRequest&) { return FakeResponse::json(R"({"detail":"Not Found"})", 404); };
  connect(server_, &QTcpServer::newConnection, this, &FakeService::onNewConnection);
}

FakeService::~FakeService() = default;

bool FakeService::start(quint16 port) { return server_->listen(QHostAddress::LocalHost, port); }

quint16 FakeService::port() const { return server_->serverPort(); }

QString FakeService::origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

QString FakeService::baseUrl() const { return origin() + prefix_; }

void FakeService::on(const QByteArray& method, const QString& route, FakeResponse response) {
  // Both overloads fill the same map, so the latest call for a method and route replaces the
  // earlier one.
  routes_[{method, route}] = [response](const RecordedRequest&) { return response; };
}

void FakeService::on(const QByteArray& method, const QString& route, Handler handler) {
  routes_[{method, route}] = std::move(handler);
}

void FakeService::once(const QByteArray& method, const QString& route, FakeResponse response) {
  queued_[{method, route}].push_back(std::move(response));
}

void FakeService::otherwise(Handler handler) { fallback_ = std::move(handler); }

QList<RecordedRequest> FakeService::requestsTo(const QString& route) const {
  QList<RecordedRequest> found;
  for (const auto& r : requests_)
    if (r.route == route) found.append(r);
  return found;
}

const RecordedRequest& FakeService::last() const {
  // Gives callers something valid to refer to while nothing is recorded. Otherwise the reference
  // points into the list, so don't hold it across clearRecords or further requests.
  static const RecordedRequest none;
  return requests_.isEmpty() ? none : requests_.last();
}

void FakeService::clearRecords() { requests_.clear(); }

void FakeService::onNewConnection() {
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    auto state = std::make_shared<Connection>();
    state->index = connections_++;
    // onReadyRead and write get the state back through this property, as they are handed only the
    // socket.
    socket->setProperty("fakeServiceConnection", QVariant::fromValue(static_cast<void*>(state.get())));
    // The socket owns its state through the lambda's copy of the pointer.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, state] { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }
}

void FakeService::onReadyRead(QTcpSocket* socket) {
  auto* state = static_cast<Connection*>(socket->property("fakeServiceConnection").value<void*>());
  state->buffer += socket->readAll();
  // The new bytes are already in the buffer; write comes back for them when the pending answer is
  // out.
  if (state->busy) return;
  Parsed parsed;
  switch (parseRequest(state->buffer, parsed)) {
    case Parse::Incomplete:
      return;
    case Parse::Bad:
      socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      socket->disconnectFromHost();
      return;
    case Parse::Done:
      break;
  }
  state->buffer.remove(0, parsed.consumed);
  RecordedRequest& r = parsed.request;
  // Counts from the current list, so numbering begins at 0 again after clearRecords, while
  // connection numbers go on.
  r.index = static_cast<int>(requests_.size());
  r.connection = state->index;
  // With the prefix "/v1", a request for "/v1/items?page=2" gets the route "/items", and "/v1"
  // alone becomes "/".
  r.route = r.path.startsWith(prefix_) ? r.path.mid(prefix_.size()) : r.path;
  if (r.route.isEmpty()) r.route = QStringLiteral("/");
  requests_.append(r);
  // Must come before handle, which may answer at once: write would clear the flag first, and
  // setting it afterwards would block the connection for good.
  state->busy = true;
  handle(socket, r, parsed.keepAlive);
}

// Queued answers go first, in the order they were added, then the route's standing answer, then
// the fallback. Method and route must match exactly; the query plays no part.
FakeResponse FakeService::answerFor(const RecordedRequest& request) {
  const QPair<QByteArray, QString> key{request.method, request.route};
  if (auto it = queued_.find(key); it != queued_.end() && !it->second.empty()) {
    FakeResponse next = std::move(it->second.front());
    it->second.pop_front();
    return next;
  }
  if (auto it = routes_.find(key); it != routes_.end()) return it->second(request);
  return fallback_(request);
}

void FakeService::handle(QTcpSocket* socket, RecordedRequest request, bool keepAlive) {
  // The answer is chosen on arrival, not when it is sent, so a delayed request has already used up
  // its queued answer.
  const FakeResponse response = answerFor(request);
  // The socket may be deleted before a late answer is due; the guard then reads as null and
  // nothing is written.
  QPointer<QTcpSocket> guard(socket);
  auto send = [this, guard, response, keepAlive] {
    if (!guard) return;
    write(guard, response, keepAlive);
  };
  if (response.ready) {
    sendWhenReady(socket, response.ready, std::move(send));
  } else if (response.delay.count() > 0) {
    QTimer::singleShot(response.delay, socket, send);
  } else {
    send();
  }
}

void FakeService::sendWhenReady(QTcpSocket* socket, std::function<bool()> ready, std::function<void()> send) {
  constexpr auto kReadyCheck = std::chrono::milliseconds(5);
  // As a child of the socket the timer dies with it, which ends the polling for a condition that
  // is never met.
  auto* check = new QTimer(socket);
  check->setInterval(kReadyCheck);
  connect(check, &QTimer::timeout, check, [check, ready = std::move(ready), send = std::move(send)] {
    if (!ready()) return;
    check->stop();
    // Deletion is deferred because this code runs inside the timer's own signal.
    check->deleteLater();
    send();
  });
  check->start();
}

void FakeService::write(QTcpSocket* socket, const FakeResponse& response, bool keepAlive) {
  if (response.closeBeforeHeaders) {
    socket->disconnectFromHost();
    return;
  }
  QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
  for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
  if (response.streamed > 0) {
    // No length is announced, so the client knows the end only by the close. The response's body
    // goes out ahead of the repeated byte.
    writeStream(socket, out + "Connection: close\r\n\r\n" + response.body, response.streamed, response.streamByte);
    return;
  }
  if (response.drip.count() > 0) {
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    writeDrip(socket, out, response.body, response.drip);
    return;
  }
  out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
  out += keepAlive && !response.closeMidBody ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
  out += "\r\n";
  if (response.closeMidBody) {
    // The full length was announced above: a body of 10 bytes says 10 and sends 5, so the client
    // sees a broken transfer. Closing still lets the written bytes go out first.
    out += response.body.left(response.body.size() / 2);
    socket->write(out);
    socket->flush();
    socket->disconnectFromHost();
    return;
  }
  socket->write(out);
  // The body goes out as it is, shared: a large answer is not copied.
  socket->write(response.body);
  if (!keepAlive) {
    socket->disconnectFromHost();
    return;
  }
  auto* state = static_cast<Connection*>(socket->property("fakeServiceConnection").value<void*>());
  state->busy = false;
  // A request that arrived while this one was answered.
  if (!state->buffer.isEmpty())
    QMetaObject::invokeMethod(
        this,
        [this, guard = QPointer<QTcpSocket>(socket)] {
          // A queued call is needed since the bytes are already read and no new readyRead need
          // come for them. It also keeps a run of waiting requests from nesting calls ever deeper.
          if (guard) onReadyRead(guard);
        },
        Qt::QueuedConnection);
}

void FakeService::writeDrip(QTcpSocket* socket, QByteArray head, QByteArray body, std::chrono::milliseconds every) {
  socket->write(head);
  auto* timer = new QTimer(socket);
  auto left = std::make_shared<QByteArray>(std::move(body));
  // Sends one byte a tick and closes on the tick after the last, so 3 bytes at 100 ms end after
  // about 400 ms.
  connect(timer, &QTimer::timeout, socket, [socket, timer, left] {
    if (left->isEmpty()) {
      timer->stop();
      socket->disconnectFromHost();
      return;
    }
    socket->write(left->left(1));
    left->remove(0, 1);
  });
  timer->start(every);
}

void FakeService::writeStream(QTcpSocket* socket, QByteArray head, qint64 total, char byte) {
  static constexpr qint64 kChunk = 64 * 1024;
  socket->write(head);
  auto sent = std::make_shared<qint64>(0);
  // One counter serves the whole service and starts over with each stream.
  streamedOut_ = 0;
  auto more = [this, socket, sent, total, byte] {
    // Keep a little in flight: what is made is what the client takes.
    while (*sent < total && socket->bytesToWrite() < 4 * kChunk) {
      // The last piece is cut to fit: 150,000 bytes go out as 65,536, 65,536 and 18,928.
      const qint64 n = std::min(kChunk, total - *sent);
      socket->write(QByteArray(qsizetype(n), byte));
      *sent += n;
      streamedOut_ = *sent;
    }
    // Closes only when the socket's buffer has drained. Until then bytesWritten runs this again.
    if (*sent >= total && socket->bytesToWrite() == 0) socket->disconnectFromHost();
  };
  connect(socket, &QTcpSocket::bytesWritten, socket, more);
  more();
}

QString percentDecode(const QByteArray& text, bool plusIsSpace) {
  QByteArray raw = text;
  // Done before the percent decoding, so an encoded plus survives: "a+b%2Bc" becomes "a b+c".
  if (plusIsSpace) raw.replace('+', ' ');
  return QString::fromUtf8(QByteArray::fromPercentEncoding(raw));
}

QList<QPair<QString, QString>> parseUrlEncoded(const QByteArray& text) {
  QList<QPair<QString, QString>> pairs;
  if (text.isEmpty()) return pairs;
  // Splitting comes before decoding, so an encoded "&" or "=" stays inside its value. Only the
  // first "=" divides: "a=b=c" gives "a" and "b=c", and a bare "a" gets an empty value.
  for (const QByteArray& piece : text.split('&')) {
    const qsizetype eq = piece.indexOf('=');
    if (eq < 0) pairs.append({percentDecode(piece, true), QString()});
    else pairs.append({percentDecode(piece.left(eq), true), percentDecode(piece.mid(eq + 1), true)});
  }
  return pairs;
}

}  // namespace veltrix::test
