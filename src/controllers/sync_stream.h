#pragma once
// The sync answer decoded on a worker thread as a stream, its JSON text
// parsed on a thread of its own beside it. When the answer's first result
// says it is "initial" before its first list, the records of its lists are
// encoded as rows on the decoding worker and handed to the database worker
// in chunks while the rest is still being decoded, so decoded records never
// pile up and the three threads run side by side. Everything else is decoded
// whole, as before.
//
// The streamed result is still written in one transaction, and that
// transaction commits only once the whole answer has decoded: an answer that
// breaks anywhere stores nothing.
//
//   auto stream = std::make_shared<SyncStream>(db);
//   decoding = computeWaitingInBackground(... stream->decode(body) ...);  // body: read as it arrives
//   if (co_await stream->streaming())
//     co_await db.transaction(... stream->insertStreamedRows(context) ...);
//   answer = co_await decoding;  // the first result with its lists left empty

#include <QFuture>

#include <functional>
#include <istream>
#include <memory>
#include <stdexcept>

namespace veltrix {

class SyncResponse;
namespace db {
class AppDb;
class DbContext;
}  // namespace db

// The decoding stopped because the write of the streamed result ended first.
class SyncStreamCancelled : public std::runtime_error {
 public:
  SyncStreamCancelled() : std::runtime_error("The sync answer's decoding was stopped") {}
};

class SyncStream {
 public:
  explicit SyncStream(const db::AppDb& db);
  ~SyncStream();
  SyncStream(const SyncStream&) = delete;
  SyncStream& operator=(const SyncStream&) = delete;

  // On a worker thread, once: decodes the whole body, reading it to its end
  // (which may wait for it to arrive), and returns the answer, in which the
  // streamed lists of the first result are empty. Throws what reading a
  // SyncResponse throws (wire::DeserializationError, wire::FormatError),
  // std::runtime_error for an empty body, SyncStreamCancelled after cancel(),
  // or what reading the body throws. The text is read on a thread of its
  // own; when the decoding stops before the body's end, `abandonBody` is
  // called before waiting for that thread, and must end a read that waits
  // for more of the body.
  std::shared_ptr<const SyncResponse> decode(std::istream& body, const std::function<void()>& abandonBody = {});

  // Whether the first result streams: known once its first list begins, or
  // at the latest when the decoding ends.
  QFuture<bool> streaming() const;

  // On the database worker, inside the result's transaction: inserts the
  // rows of each chunk as it comes, then waits for the end of the decoding
  // and fails with its error, or when a row points to a missing parent.
  // A failure here also stops the decoding.
  void insertStreamedRows(db::DbContext& context);

  // Stops the decoding at its next chunk; thread-safe.
  void cancel();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace veltrix
