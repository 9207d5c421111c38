/*
 * Gathers a connection's bytes until one whole request is there, then records it, asks the handler
 * and replies. A request split over several reads is parsed again from its start, with the earlier
 * bytes kept as a property on the socket. Everything runs from socket signals, so a test has to
 * let the event loop run while it waits.
 */
#include "platform/loopback_http_server.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace veltrix::test {

LoopbackHttpServer::LoopbackHttpServer(Handler handler, QObject* parent)
    : QObject(parent), server_(new QTcpServer(this)), handler_(std::move(handler)) {
  // Port 0 lets the system pick a free port, which url() reads back.
  server_->listen(QHostAddress::LocalHost, 0);
  connect(server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

QUrl LoopbackHttpServer::url(const QString& path) const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_->serverPort()).arg(path));
}

void LoopbackHttpServer::serve(QTcpSocket* socket) {
  QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
  const auto headerEnd = buffer.indexOf("\r\n\r\n");
  if (headerEnd < 0) {
    socket->setProperty("buffer", buffer);
    return;
  }
  HttpRequest request;
  const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
  const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
  request.method = first.value(0);
  request.path = first.value(1);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const auto colon = lines[i].indexOf(':');
    if (colon > 0) request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
  }
  const int length = request.headers.value("content-length").toInt();
  // The 4 is the blank line's length: with headerEnd 50 and length 10, 64 bytes are needed.
  // Without a Content-Length the length is 0.
  if (buffer.size() - headerEnd - 4 < length) {
    socket->setProperty("buffer", buffer);
    return;
  }
  socket->setProperty("buffer", QByteArray());
  request.body = buffer.mid(headerEnd + 4, length);
  requests_.append(request);
  const HttpResponse response = handler_ ? handler_(request) : HttpResponse{};
  QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\nContent-Type: " + response.contentType +
                   "\r\nContent-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n" +
                   response.body;
  socket->write(out);
  // Closes only after the pending reply is written.
  socket->disconnectFromHost();
}

}  // namespace veltrix::test
