#pragma once
// A minimal HTTP/1.1 server on 127.0.0.1 for tests: records each request and
// answers with what the test's handler returns.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace veltrix::test {

struct HttpRequest {
  QByteArray method;
  QByteArray path;
  QHash<QByteArray, QByteArray> headers;  // names in lower case
  QByteArray body;
};

struct HttpResponse {
  int status = 200;
  QByteArray body;
  QByteArray contentType = "text/plain";
};

class LoopbackHttpServer : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  explicit LoopbackHttpServer(Handler handler = {}, QObject* parent = nullptr);
  ~LoopbackHttpServer() override;

  void setHandler(Handler handler) { handler_ = std::move(handler); }
  QUrl url(const QString& path = {}) const;
  const QList<HttpRequest>& requests() const { return requests_; }

 private:
  void serve(QTcpSocket* socket);

  QTcpServer* server_;
  Handler handler_;
  QList<HttpRequest> requests_;
};

}  // namespace veltrix::test
