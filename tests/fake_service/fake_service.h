#pragma once
// A scriptable HTTP/1.1 server on 127.0.0.1 that stands in for the REST service
// in tests. It runs in the test's own event loop, answers per route as scripted
// and records every request it receives, in order.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace veltrix::test {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct FakeResponse {
  int status = 200;
  QByteArray body;
  HeaderList headers;
  std::chrono::milliseconds delay{0};
  // Close the connection after reading the request, before any answer byte.
  bool closeBeforeHeaders = false;
  // Send the headers with the full length, then half the body, then close.
  bool closeMidBody = false;

  static FakeResponse json(QByteArray body, int status = 200);
  static FakeResponse empty(int status = 200);
  static FakeResponse bytes(QByteArray body, QByteArray contentType = "application/octet-stream");
  FakeResponse& header(QByteArray name, QByteArray value);
  FakeResponse& after(std::chrono::milliseconds wait);
};

struct MultipartPart {
  QByteArray name;
  std::optional<QByteArray> fileName;
  QByteArray contentType;
  HeaderList headers;
  QByteArray data;
};

struct RecordedRequest {
  int index = 0;          // order of arrival, from 0
  int connection = 0;     // which connection carried it, from 0
  QByteArray method;
  QByteArray target;      // request target as sent
  QByteArray rawPath;     // path as sent, still percent-encoded
  QString path;           // decoded path
  QString route;          // decoded path without the service prefix
  QByteArray rawQuery;    // query as sent, without "?"
  QList<QPair<QString, QString>> query;  // decoded; "+" reads as a blank, as servers do
  HeaderList headers;     // names in lower case, in order
  QByteArray body;

  bool hasHeader(const QByteArray& name) const;
  QByteArray header(const QByteArray& name) const;  // first value, empty when missing
  bool hasQuery(const QString& key) const;
  QString queryValue(const QString& key) const;
  QStringList queryKeys() const;
  // A form-urlencoded body, decoded.
  QList<QPair<QString, QString>> form() const;
  // A multipart/form-data body, split by the boundary of its content type.
  QList<MultipartPart> multipart() const;
};

class FakeService : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<FakeResponse(const RecordedRequest&)>;

  explicit FakeService(QString prefix = QStringLiteral("/v1"), QObject* parent = nullptr);
  ~FakeService() override;

  // Listens on 127.0.0.1, on a free port unless one is given.
  bool start(quint16 port = 0);
  quint16 port() const;
  // "http://127.0.0.1:<port>" followed by the prefix.
  QString baseUrl() const;
  QString origin() const;

  // The answer of a route (method and path after the prefix) from now on.
  void on(const QByteArray& method, const QString& route, FakeResponse response);
  // Answers computed from the request.
  void on(const QByteArray& method, const QString& route, Handler handler);
  // One answer for the next request of the route, before its standing answer.
  void once(const QByteArray& method, const QString& route, FakeResponse response);
  // Requests of no route get this (404 by default).
  void otherwise(Handler handler);

  const QList<RecordedRequest>& requests() const { return requests_; }
  QList<RecordedRequest> requestsTo(const QString& route) const;
  const RecordedRequest& last() const;
  int connectionCount() const { return connections_; }
  void clearRecords();

 private:
  struct Connection;
  void onNewConnection();
  void onReadyRead(QTcpSocket* socket);
  void handle(QTcpSocket* socket, RecordedRequest request, bool keepAlive);
  FakeResponse answerFor(const RecordedRequest& request);
  void write(QTcpSocket* socket, const FakeResponse& response, bool keepAlive);

  QString prefix_;
  QTcpServer* server_;
  std::map<QPair<QByteArray, QString>, Handler> routes_;
  std::map<QPair<QByteArray, QString>, std::deque<FakeResponse>> queued_;
  Handler fallback_;
  QList<RecordedRequest> requests_;
  int connections_ = 0;
};

// Decodes a percent-encoded text; "+" becomes a blank when asked.
QString percentDecode(const QByteArray& text, bool plusIsSpace);
// Splits "a=1&b=2" into decoded pairs, "+" as a blank.
QList<QPair<QString, QString>> parseUrlEncoded(const QByteArray& text);

}  // namespace veltrix::test
