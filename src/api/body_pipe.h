#pragma once
// An answer's body handed, as it arrives, from the HTTP client on its thread
// to a reader on another thread, with a bounded amount waiting between them:
// while the reader is behind, the client stops reading from the network, so
// neither side ever holds the whole body.
//
//   auto body = std::make_shared<BodyPipe>();
//   options.bodySink = body;
//   ... on a worker: parse from body->stream() ...
//   try { co_await client.fetch(options); body->finish(); } catch (...) { body->fail(); throw; }
//
// The one who sent the request ends the body once the call is over: a reader
// sees the end of the text only after a successful call, and BodyBrokenError
// after a failed one.

#include "api/http_types.h"

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <streambuf>

namespace veltrix::api {

// The call whose body was being read failed; its own error tells why.
class BodyBrokenError : public std::runtime_error {
 public:
  BodyBrokenError() : std::runtime_error("The answer broke off before its end") {}
};

class BodyPipe final : public BodySink {
 public:
  // Bytes that may wait for the reader before the client stops reading.
  static constexpr qsizetype kMaxWaitingBytes = qsizetype(4) << 20;

  BodyPipe();
  ~BodyPipe() override;
  BodyPipe(const BodyPipe&) = delete;
  BodyPipe& operator=(const BodyPipe&) = delete;

  // The client's side.
  bool take(QByteArray piece) override;
  void onRoom(std::function<void()> readOn) override;

  // The sender's side, once the call is over.
  void finish();
  void fail();

  // The reader's side, on one thread: the body as a stream that waits for
  // the next piece, ends after finish(), and throws BodyBrokenError after
  // fail().
  std::istream& stream() { return stream_; }
  // Bytes waiting for the reader; any thread.
  qsizetype waitingBytes();
  // The reader gives up: what arrives from now on is dropped, a read waiting
  // for the next piece sees the end, and a call still running is ended by
  // its client. Any thread.
  void stopReading();
  bool readerGaveUp() override;

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(BodyPipe& pipe) : pipe_(pipe) {}

   protected:
    int_type underflow() override;

   private:
    BodyPipe& pipe_;
    QByteArray current_;
  };

  // The next piece for the reader; empty at the end. Throws after fail().
  QByteArray next();
  void wakeClientLocked();

  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<QByteArray> pieces_;
  qsizetype waiting_ = 0;
  std::function<void()> readOn_;
  bool clientWaits_ = false;
  bool finished_ = false;
  bool failed_ = false;
  bool stopped_ = false;
  bool gaveUp_ = false;  // stopped while the call still ran
  Buffer buffer_;
  std::istream stream_;
};

}  // namespace veltrix::api
