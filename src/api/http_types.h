#pragma once
// Requests and answers of the HTTP client: what one call sends and what comes back.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace veltrix::api {

// Header fields in order; names compare case-insensitively.
class Headers {
 public:
  using Pair = QPair<QByteArray, QByteArray>;
  Headers() = default;
  Headers(std::initializer_list<Pair> pairs) : pairs_(pairs) {}

  // Replaces every field of that name by one with this value.
  void set(const QByteArray& name, const QByteArray& value);
  void add(const QByteArray& name, const QByteArray& value) { pairs_.append({name, value}); }
  void remove(const QByteArray& name);
  bool contains(const QByteArray& name) const;
  // The first value of the field, if present.
  std::optional<QByteArray> value(const QByteArray& name) const;
  const QList<Pair>& pairs() const { return pairs_; }
  bool isEmpty() const { return pairs_.isEmpty(); }

 private:
  QList<Pair> pairs_;
};

// Cancels the requests it was handed to.
class CancelToken {
 public:
  void cancel();
  bool isCancelled() const { return cancelled_; }
  // Called once at cancel(); returns an id for removeListener().
  int onCancel(std::function<void()> listener);
  void removeListener(int id);

 private:
  bool cancelled_ = false;
  int nextId_ = 0;
  QList<QPair<int, std::function<void()>>> listeners_;
};

enum class ResponseType { Json, Bytes };

// The largest answer a call takes, by what it expects; a longer one is
// refused while it arrives, so a hostile service cannot fill the memory.
inline constexpr qint64 kMaxJsonAnswerBytes = qint64(64) << 20;
inline constexpr qint64 kMaxBytesAnswerBytes = qint64(512) << 20;
// The sync answer carries whole tables on a first sync.
inline constexpr qint64 kMaxSyncAnswerBytes = qint64(1) << 30;

// One multipart field: a plain text field or a file part streamed from disk.
struct MultipartField {
  QString name;
  QByteArray value;                 // text fields
  std::optional<QString> filePath;  // file parts
  QString fileName;
  QByteArray contentType;
  qint64 length = 0;  // a file's length, read when the field is made

  static MultipartField text(QString name, const QString& value);
  // A file part named "file" of type application/octet-stream; throws when
  // the file cannot be read.
  static MultipartField file(QString name, const QString& path);
};

struct RequestBody {
  enum class Kind { None, Json, Form, Multipart };
  Kind kind = Kind::None;
  QByteArray bytes;                 // JSON text or an encoded form
  QList<MultipartField> multipart;  // multipart fields in order
};

using QueryList = QList<QPair<QString, QString>>;

// Takes a successful answer's body as it arrives, in place of the response
// holding it whole; the limits, time-outs and failures of the call are as
// without it. Called on the client's thread.
// The most a sink is handed at once: one turn of the event loop copies no more.
inline constexpr qsizetype kBodyPieceBytes = 256 * 1024;

class BodySink {
 public:
  virtual ~BodySink() = default;
  // The next piece of the body. False: the sink holds enough for now, and
  // the client reads on only once it is told to through `readOn`.
  virtual bool take(QByteArray piece) = 0;
  // How to tell the client to read on (callable from any thread), or
  // nothing once the client no longer reads.
  virtual void onRoom(std::function<void()> readOn) = 0;
  // True once the reader gave up on the body before the call ended: the
  // client then ends the call rather than read an answer nobody reads.
  // Called on the client's thread after `readOn`.
  virtual bool readerGaveUp() { return false; }
};

struct RequestOptions {
  QByteArray method = "GET";
  QString path;     // appended to the base address
  QString baseUrl;  // filled from the client's options when empty
  QueryList query;  // written as key=value pairs, each part escaped
  // Shared with a re-sent request, as is the extra map.
  std::shared_ptr<Headers> headers = std::make_shared<Headers>();
  // Values that travel with the request and are never sent.
  std::shared_ptr<QVariantMap> extra = std::make_shared<QVariantMap>();
  std::optional<QByteArray> contentType;
  ResponseType responseType = ResponseType::Json;
  std::optional<std::chrono::milliseconds> connectTimeout;
  std::optional<std::chrono::milliseconds> receiveTimeout;
  int maxRedirects = 5;
  // Absent: the limit of the response type.
  std::optional<qint64> maxAnswerBytes;
  RequestBody body;
  std::shared_ptr<CancelToken> cancelToken;
  // When set, a 2xx answer's body goes here as it arrives and the response's
  // body stays empty; any other answer's body is held as usual.
  std::shared_ptr<BodySink> bodySink;
  // Goes out once even when it reads and its connection closes before the
  // answer: its caller sends it again on its own schedule.
  bool sendOnce = false;

  // The full address: base address, path and query.
  QUrl uri() const;
  qint64 answerLimit() const {
    return maxAnswerBytes.value_or(responseType == ResponseType::Json ? kMaxJsonAnswerBytes : kMaxBytesAnswerBytes);
  }
  // Options for sending this request once more: same method, path, query,
  // body, cancel token, and the same header and extra maps.
  RequestOptions makeOptions() const { return *this; }
};

struct HttpResponse {
  RequestOptions request;
  int statusCode = 0;
  QString statusMessage;
  Headers headers;
  QList<QUrl> redirects;
  QByteArray body;

  bool isRedirect() const { return !redirects.isEmpty(); }
  std::optional<QByteArray> header(const QByteArray& name) const { return headers.value(name); }
  QVariantMap& extra() const { return *request.extra; }
};

// Escapes one query or form part: unreserved characters stay, all else
// (blank, "+", "&", "=", non-ASCII) is percent-encoded.
QByteArray encodeUrlPart(const QString& text);
// "k=v&k2=v2" with every part escaped.
QByteArray encodeUrlPairs(const QueryList& pairs);

}  // namespace veltrix::api
