#pragma once
// The body of one request as a device that can be read once only. Qt's HTTP
// layer re-sends a request on its own, whatever its method, when a
// connection closes before the answer, unless it cannot rewind the body
// device; this one never rewinds, so every send of a request given it is one
// the client chose to make.

#include "api/http_types.h"

#include <QFile>
#include <QIODevice>
#include <QList>

#include <memory>
#include <optional>

namespace veltrix::api {

class OneShotBody : public QIODevice {
 public:
  // One piece of the body: bytes held in memory, or `length` bytes of a file.
  struct Segment {
    QByteArray bytes;
    std::optional<QString> filePath;
    qint64 length = 0;
  };

  explicit OneShotBody(QList<Segment> segments, QObject* parent = nullptr);

  // The JSON or form bytes of a body, or nothing.
  static OneShotBody* fromBytes(const QByteArray& bytes, QObject* parent = nullptr);
  // A multipart/form-data body; `boundary` separates the parts. Files are
  // streamed from disk when the request is sent.
  static OneShotBody* multipart(const QList<MultipartField>& fields, const QByteArray& boundary,
                                QObject* parent = nullptr);
  // A boundary for one multipart body.
  static QByteArray newBoundary();

  qint64 length() const { return total_; }
  bool isSequential() const override { return true; }
  bool reset() override { return false; }
  bool seek(qint64) override { return false; }
  qint64 bytesAvailable() const override { return total_ - served_ + QIODevice::bytesAvailable(); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QList<Segment> segments_;
  qsizetype current_ = 0;
  qint64 offset_ = 0;  // within the current segment
  qint64 served_ = 0;
  qint64 total_ = 0;
  std::unique_ptr<QFile> file_;
};

}  // namespace veltrix::api
