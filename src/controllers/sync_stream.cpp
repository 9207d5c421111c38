#include "controllers/sync_stream.h"

#include "api/conversions.h"
#include "controllers/sync_batches.h"
#include "controllers/sync_lists.h"
#include "core/holds_error.h"
#include "database/app_db.h"
#include "database/lot_move.h"
#include "model/sync_response.h"

#include <nlohmann/json.hpp>

#include <QPromise>

#include <algorithm>
#include <array>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace veltrix {

namespace {

// Rows per chunk, and how many rows may wait for the database at most: enough
// to keep both workers busy, little next to the answer's size.
constexpr std::size_t kChunkRows = 1000;
constexpr std::size_t kMaxQueuedRows = 8 * kChunkRows;
// No answer of the service nests deeper; a deeper text is refused as it is read.
constexpr int kMaxDepth = 256;
// Parse events go from the reading thread to the decoding one in batches of
// about this size, with at most this many batches waiting.
constexpr std::size_t kEventBatchBytes = std::size_t(64) << 10;
constexpr std::size_t kMaxWaitingBatches = 16;

constexpr std::string_view kResultsKey = "results";
constexpr std::string_view kSyncTypeKey = "sync_type";
constexpr std::string_view kInitial = "initial";

// Rows of one table, encoded on the decoding worker: the database's worker,
// the slower of the two, only binds and steps them.
class RowChunk {
 public:
  explicit RowChunk(const db::TableBase& table) : table_(table) { rows.reserve(kChunkRows, table.columns().size()); }
  void insertIn(db::DbContext& context) const { table_.insertEncodedIn(context, rows); }
  db::EncodedRows rows;

 private:
  db::TableBase table_;
};

// The chunks between the two workers. The decoding waits while too many rows
// wait; the database waits for the next chunk.
class Pipe {
 public:
  void push(std::unique_ptr<RowChunk> chunk, std::size_t rows) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return cancelled_ || queuedRows_ < kMaxQueuedRows; });
    if (cancelled_) throw SyncStreamCancelled();
    queuedRows_ += rows;
    chunks_.push_back({std::move(chunk), rows});
    changed_.notify_all();
  }
  // Null once every chunk is taken and no more will come.
  std::unique_ptr<RowChunk> take() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !chunks_.empty() || rowsDone_ || decoded_ || cancelled_; });
    if (chunks_.empty()) return nullptr;
    Queued next = std::move(chunks_.front());
    chunks_.pop_front();
    queuedRows_ -= next.rows;
    changed_.notify_all();
    return std::move(next.chunk);
  }
  void finishRows() {
    std::lock_guard lock(mutex_);
    rowsDone_ = true;
    changed_.notify_all();
  }
  void finishDecoding(std::exception_ptr error) {
    std::lock_guard lock(mutex_);
    decoded_ = true;
    error_ = std::move(error);
    changed_.notify_all();
  }
  // Waits for the end of the decoding; rethrows its error.
  void waitDecoded() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return decoded_; });
    if (error_) std::rethrow_exception(error_);
  }
  void cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    chunks_.clear();
    queuedRows_ = 0;
    changed_.notify_all();
  }

 private:
  struct Queued {
    std::unique_ptr<RowChunk> chunk;
    std::size_t rows = 0;
  };
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Queued> chunks_;
  std::size_t queuedRows_ = 0;
  bool rowsDone_ = false;
  bool decoded_ = false;
  bool cancelled_ = false;
  std::exception_ptr error_;
};

// One streamed list: reads each element as its record, converts it to a row
// and frees the record on this worker; full chunks go to the pipe.
class Route {
 public:
  virtual ~Route() = default;
  virtual wire::EventReader& startElement() = 0;
  virtual void finishElement(Pipe& pipe) = 0;
  virtual void flush(Pipe& pipe) = 0;
};

template <typename Record, typename Table>
class ListRoute final : public Route {
 public:
  explicit ListRoute(const Table& table) : table_(table) {}
  wire::EventReader& startElement() override {
    record_ = Record();
    reader_.emplace(wire::typeOf<Record>(), &record_, wire::Form::Object);
    return *reader_;
  }
  void finishElement(Pipe& pipe) override {
    reader_.reset();
    if (!chunk_) chunk_ = std::make_unique<RowChunk>(table_);
    table_.encode(chunk_->rows, api::toCompanion(record_));
    record_ = Record();
    if (chunk_->rows.size() >= kChunkRows) flush(pipe);
  }
  void flush(Pipe& pipe) override {
    if (!chunk_ || chunk_->rows.empty()) return;
    const std::size_t rows = chunk_->rows.size();
    pipe.push(std::move(chunk_), rows);
  }

 private:
  Table table_;
  Record record_;
  std::optional<wire::EventReader> reader_;
  std::unique_ptr<RowChunk> chunk_;
};

using Routes = std::map<std::string, std::unique_ptr<Route>, std::less<>>;

Routes routesOf(const db::AppDb& db) {
  Routes routes;
  sync::forEachStoredList(db, [&routes](const char* key, auto member, const auto& table) {
    using List = std::remove_cvref_t<std::invoke_result_t<decltype(member), const SyncResults&>>;
    using Record = typename List::value_type;
    using Table = std::remove_cvref_t<decltype(table)>;
    routes.emplace(key, std::make_unique<ListRoute<Record, Table>>(table));
  });
  return routes;
}

// The parse events of the answer. Everything goes to the reader of the whole
// answer, except the elements of the first result's lists once that result
// said it is "initial": those go to a reader of their record each, and the
// whole answer sees those lists empty.
//
// Depths: 1 inside the answer object, 2 inside "results", 3 inside a result,
// 4 inside one of its lists, 5 and more inside a list element.
class Splitter {
 public:
  Splitter(Routes& routes, Pipe& pipe, QPromise<bool>& decision, SyncResponse& out)
      : routes_(routes),
        pipe_(pipe),
        decision_(decision),
        whole_(wire::typeOf<SyncResponse>(), &out, wire::Form::Object) {}

  bool null() {
    return scalar([](wire::EventReader& r) { return r.null(); });
  }
  bool boolean(bool v) {
    return scalar([v](wire::EventReader& r) { return r.boolean(v); });
  }
  bool number_integer(std::int64_t v) {
    return scalar([v](wire::EventReader& r) { return r.number_integer(v); });
  }
  bool number_unsigned(std::uint64_t v) {
    return scalar([v](wire::EventReader& r) { return r.number_unsigned(v); });
  }
  bool number_float(double v, const std::string& text) {
    return scalar([v, &text](wire::EventReader& r) { return r.number_float(v, text); });
  }
  bool string(std::string& v) {
    if (!element_ && !list_ && depth_ == 3 && inFirstResult() && resultKey_ == kSyncTypeKey && !syncType_)
      syncType_ = v;
    return scalar([&v](wire::EventReader& r) { return r.string(v); });
  }
  bool key(std::string& k) {
    if (element_) return element_->key(k);
    if (depth_ == 1) {
      // A second list of results would replace the one already written from.
      if (k == kResultsKey && resultsSeen_ && streamed_)
        throw wire::DeserializationError("SyncResponse", "the answer repeats its results");
      rootKey_ = k;
    } else if (depth_ == 3 && inFirstResult()) {
      if (k == kSyncTypeKey && streamed_)
        throw wire::DeserializationError("SyncResults", "the result repeats its sync_type");
      resultKey_ = k;
    }
    return whole_.key(k);
  }
  bool start_object(std::size_t = std::size_t(-1)) { return open(false); }
  bool start_array(std::size_t = std::size_t(-1)) { return open(true); }
  bool end_object() { return close(false); }
  bool end_array() { return close(true); }
  // Whether the reading stopped inside an element of a streamed list.
  bool inElement() const { return element_ != nullptr; }

  // Called once the text is read to its end.
  void finish() {
    decide(false);
    if (streamed_) pipe_.finishRows();
  }

 private:
  bool inFirstResult() const { return inResults_ && resultIndex_ == 0; }

  void decide(bool streams) {
    if (decided_) return;
    decided_ = true;
    streamed_ = streams;
    decision_.addResult(streams);
    decision_.finish();
  }

  template <class Event>
  bool scalar(Event&& event) {
    if (element_) return event(*element_);
    if (list_ && depth_ == 4) {
      // An element that is not a container: its reader refuses it or takes it whole.
      element_ = &list_->startElement();
      event(*element_);
      element_ = nullptr;
      list_->finishElement(pipe_);
      return true;
    }
    if (depth_ == 2 && inResults_) nextResult();
    return event(whole_);
  }

  void nextResult() {
    ++resultIndex_;
    if (resultIndex_ > 0) decide(false);
  }

  bool open(bool isArray) {
    if (depth_ >= kMaxDepth)
      throw wire::DeserializationError("SyncResponse",
                                       "the answer nests deeper than " + std::to_string(kMaxDepth) + " levels");
    ++depth_;
    if (element_) return isArray ? element_->start_array() : element_->start_object();
    if (list_ && depth_ == 5) {
      element_ = &list_->startElement();
      return isArray ? element_->start_array() : element_->start_object();
    }
    if (depth_ == 2 && isArray && rootKey_ == kResultsKey && !resultsSeen_) {
      resultsSeen_ = true;
      inResults_ = true;
    } else if (depth_ == 3 && inResults_) {
      nextResult();
      resultKey_.clear();
    } else if (depth_ == 4 && isArray && inFirstResult()) {
      startList();
    }
    return isArray ? whole_.start_array() : whole_.start_object();
  }

  // A list of the first result: streamed when the result said "initial"
  // before it; any list of a table before that keeps the result whole.
  void startList() {
    const auto route = routes_.find(resultKey_);
    if (route == routes_.end()) return;
    decide(syncType_ && *syncType_ == kInitial);
    if (streamed_) list_ = route->second.get();
  }

  bool close(bool isArray) {
    --depth_;
    if (element_) {
      const bool done = isArray ? element_->end_array() : element_->end_object();
      if (depth_ == 4) {
        element_ = nullptr;
        list_->finishElement(pipe_);
      }
      return done;
    }
    if (list_ && depth_ == 3) {
      list_->flush(pipe_);
      list_ = nullptr;
    } else if (depth_ == 2 && inFirstResult()) {
      // The first result is read: every row it streams has gone out.
      decide(false);
      if (streamed_) pipe_.finishRows();
    } else if (depth_ == 1 && inResults_) {
      inResults_ = false;
      decide(false);
    }
    return isArray ? whole_.end_array() : whole_.end_object();
  }

  Routes& routes_;
  Pipe& pipe_;
  QPromise<bool>& decision_;
  wire::EventReader whole_;
  int depth_ = 0;
  std::string rootKey_;
  bool resultsSeen_ = false;
  bool inResults_ = false;
  int resultIndex_ = -1;
  std::string resultKey_;
  std::optional<std::string> syncType_;
  bool decided_ = false;
  bool streamed_ = false;
  Route* list_ = nullptr;                 // the streamed list being read
  wire::EventReader* element_ = nullptr;  // its element being read
};

// The parser's events, read on a thread of their own and replayed on the
// decoding one: the JSON lexer takes more than half of the decoding's time,
// so reading the text and building the records run side by side.
enum class Event : char {
  Null,
  False,
  True,
  Integer,
  Unsigned,
  Float,
  String,
  Key,
  StartObject,
  StartArray,
  EndObject,
  EndArray,
};

// Batches of recorded events between the two threads. The reader waits while
// too many wait; the decoder waits for the next batch.
class EventQueue {
 public:
  // Throws SyncStreamCancelled once the decoder has stopped.
  void push(std::string batch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return cancelled_ || batches_.size() < kMaxWaitingBatches; });
    if (cancelled_) throw SyncStreamCancelled();
    batches_.push_back(std::move(batch));
    changed_.notify_all();
  }
  // After the last batch, with the reading's error if it failed.
  void finish(std::exception_ptr error) {
    std::lock_guard lock(mutex_);
    finished_ = true;
    error_ = std::move(error);
    changed_.notify_all();
  }
  // The next batch; none at the end. Rethrows the reading's error once every
  // batch before it was taken.
  std::optional<std::string> take() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !batches_.empty() || finished_; });
    if (batches_.empty()) {
      if (error_) std::rethrow_exception(error_);
      return std::nullopt;
    }
    std::string batch = std::move(batches_.front());
    batches_.pop_front();
    changed_.notify_all();
    return batch;
  }
  void cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    batches_.clear();
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> batches_;
  bool finished_ = false;
  bool cancelled_ = false;
  std::exception_ptr error_;
};

// The parser's handler on the reading thread: writes each event, its tag
// then its value, to the current batch.
class Recorder {
 public:
  // `skipped`: blanks read before the text, so positions count from the body's start.
  Recorder(EventQueue& queue, std::size_t skipped) : queue_(queue), skipped_(skipped) {
    batch_.reserve(kEventBatchBytes);
  }

  bool null() { return put(Event::Null); }
  bool boolean(bool v) { return put(v ? Event::True : Event::False); }
  bool number_integer(std::int64_t v) { return put(Event::Integer, v); }
  bool number_unsigned(std::uint64_t v) { return put(Event::Unsigned, v); }
  bool number_float(double v, const std::string& text) {
    batch_.push_back(char(Event::Float));
    append(v);
    appendText(text);
    return flushWhenFull();
  }
  bool string(std::string& v) { return putText(Event::String, v); }
  bool key(std::string& k) { return putText(Event::Key, k); }
  bool start_object(std::size_t) { return put(Event::StartObject); }
  bool start_array(std::size_t) { return put(Event::StartArray); }
  bool end_object() { return put(Event::EndObject); }
  bool end_array() { return put(Event::EndArray); }
  template <class Binary>
  bool binary(Binary&) {
    throw wire::TypeError("binary values are not JSON");
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string&, const Exception&) {
    throw wire::FormatError("Invalid JSON text (at byte " + std::to_string(skipped_ + position) + ")");
  }

  void flush() {
    if (batch_.empty()) return;
    queue_.push(std::exchange(batch_, {}));
    batch_.reserve(kEventBatchBytes);
  }

 private:
  template <class T>
  void append(const T& value) {
    batch_.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  void appendText(const std::string& text) {
    append(std::uint64_t(text.size()));
    batch_.append(text);
  }
  bool flushWhenFull() {
    if (batch_.size() >= kEventBatchBytes) flush();
    return true;
  }
  bool put(Event event) {
    batch_.push_back(char(event));
    return flushWhenFull();
  }
  template <class T>
  bool put(Event event, const T& value) {
    batch_.push_back(char(event));
    append(value);
    return flushWhenFull();
  }
  bool putText(Event event, const std::string& text) {
    batch_.push_back(char(event));
    appendText(text);
    return flushWhenFull();
  }

  EventQueue& queue_;
  std::size_t skipped_;
  std::string batch_;
};

// The body as the reading thread reads it: before waiting for more of the
// body, the events recorded so far go out, so none of them waits for the
// network (the decision to stream, an error).
class FlushingBody final : public std::streambuf {
 public:
  FlushingBody(std::streambuf& body, Recorder& recorder) : body_(body), recorder_(recorder) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    std::streamsize ready = body_.in_avail();
    if (ready <= 0) {
      recorder_.flush();
      if (traits_type::eq_int_type(body_.sgetc(), traits_type::eof())) return traits_type::eof();
      ready = body_.in_avail();
    }
    const std::streamsize read = body_.sgetn(buffer_.data(), std::min(ready, std::streamsize(buffer_.size())));
    if (read <= 0) return traits_type::eof();
    setg(buffer_.data(), buffer_.data(), buffer_.data() + read);
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::streambuf& body_;
  Recorder& recorder_;
  std::array<char, kEventBatchBytes> buffer_;
};

// On the reading thread: parses the body to its end or its first error, or
// until the decoder stops taking events.
void readEvents(std::istream& body, std::size_t skipped, EventQueue& queue) {
  std::exception_ptr error;
  try {
    Recorder recorder(queue, skipped);
    auto flushing = std::make_unique<FlushingBody>(*body.rdbuf(), recorder);
    std::istream text(flushing.get());
    try {
      nlohmann::ordered_json::sax_parse(text, &recorder, nlohmann::ordered_json::input_format_t::json, true);
    } catch (const SyncStreamCancelled&) {
      throw;
    } catch (...) {
      error = std::current_exception();
    }
    // The events before an error go out first: they tell where it happened.
    recorder.flush();
  } catch (const SyncStreamCancelled&) {
    return;
  } catch (...) {
    error = std::current_exception();
  }
  queue.finish(error);
}

// Hands a batch's events to the splitter; false once a handler stopped the reading.
bool replay(const std::string& batch, Splitter& splitter, std::string& text) {
  const char* at = batch.data();
  const char* const end = at + batch.size();
  const auto read = [&at]<class T>(T value) {
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
  };
  const auto readText = [&at, &read, &text] {
    const auto size = std::size_t(read(std::uint64_t(0)));
    text.assign(at, size);
    at += size;
  };
  while (at < end) {
    bool goOn = true;
    switch (Event(*at++)) {
      case Event::Null:
        goOn = splitter.null();
        break;
      case Event::False:
        goOn = splitter.boolean(false);
        break;
      case Event::True:
        goOn = splitter.boolean(true);
        break;
      case Event::Integer:
        goOn = splitter.number_integer(read(std::int64_t(0)));
        break;
      case Event::Unsigned:
        goOn = splitter.number_unsigned(read(std::uint64_t(0)));
        break;
      case Event::Float: {
        const double value = read(0.0);
        readText();
        goOn = splitter.number_float(value, text);
        break;
      }
      case Event::String:
        readText();
        goOn = splitter.string(text);
        break;
      case Event::Key:
        readText();
        goOn = splitter.key(text);
        break;
      case Event::StartObject:
        goOn = splitter.start_object();
        break;
      case Event::StartArray:
        goOn = splitter.start_array();
        break;
      case Event::EndObject:
        goOn = splitter.end_object();
        break;
      case Event::EndArray:
        goOn = splitter.end_array();
        break;
    }
    if (!goOn) return false;
  }
  return true;
}

// Reads the blanks before the text (those QByteArray::trimmed drops); fails
// when nothing else follows. Returns how many were read.
std::size_t skipBlanks(std::streambuf& body) {
  std::size_t skipped = 0;
  for (;;) {
    const auto c = body.sgetc();
    if (c == std::streambuf::traits_type::eof()) throw std::runtime_error("The sync answer has no body");
    if (!std::isspace(c)) return skipped;
    body.sbumpc();
    ++skipped;
  }
}

// An element's error named as the reader of the whole answer names it.
std::exception_ptr asWholeAnswerError(std::exception_ptr error) {
  return readError<wire::DeserializationError>(
      error,
      [&error](const wire::DeserializationError& e) {
        wire::DeserializationError whole("SyncResponse", wire::DeserializationError("SyncResults", e.what()).what());
        whole.setRootCause(e.rootCause() ? e.rootCause() : error);
        return std::make_exception_ptr(whole);
      },
      error);
}

}  // namespace

struct SyncStream::State {
  explicit State(const db::AppDb& db) : routes(routesOf(db)) { decision.start(); }
  Routes routes;
  Pipe pipe;
  QPromise<bool> decision;
  QFuture<bool> decided = decision.future();
};

SyncStream::SyncStream(const db::AppDb& db) : state_(std::make_unique<State>(db)) {}

SyncStream::~SyncStream() { cancel(); }

std::shared_ptr<const SyncResponse> SyncStream::decode(std::istream& body, const std::function<void()>& abandonBody) {
  auto answer = std::make_shared<SyncResponse>();
  std::optional<Splitter> splitter;
  EventQueue events;
  std::thread reader;
  // What the reader reads from now on is of no use; it may be waiting for
  // more of the body.
  const auto stopReader = [&] {
    if (!reader.joinable()) return;
    events.cancel();
    if (abandonBody) abandonBody();
    reader.join();
  };
  try {
    const std::size_t leading = skipBlanks(*body.rdbuf());
    splitter.emplace(state_->routes, state_->pipe, state_->decision, *answer);
    reader = std::thread(readEvents, std::ref(body), leading, std::ref(events));
    std::string text;
    bool reading = true;
    while (reading) {
      std::optional<std::string> batch = events.take();
      if (!batch) break;
      reading = replay(*batch, *splitter, text);
    }
    if (reading) reader.join();
    else stopReader();
    splitter->finish();
  } catch (...) {
    stopReader();
    std::exception_ptr error = std::current_exception();
    if (splitter && splitter->inElement()) error = asWholeAnswerError(error);
    if (!state_->decided.isFinished()) {
      state_->decision.addResult(false);
      state_->decision.finish();
    }
    state_->pipe.finishDecoding(error);
    std::rethrow_exception(error);
  }
  state_->pipe.finishDecoding(nullptr);
  return answer;
}

QFuture<bool> SyncStream::streaming() const { return state_->decided; }

void SyncStream::insertStreamedRows(db::DbContext& context) {
  try {
    // Lists come in the answer's order, children possibly before their
    // parents: their keys are checked once all rows are in.
    context.execute(QStringLiteral("PRAGMA defer_foreign_keys = ON"));
    while (std::unique_ptr<RowChunk> chunk = state_->pipe.take()) chunk->insertIn(context);
    state_->pipe.waitDecoded();
    sync::leaveOutRowsWithoutOwner(context);
    db::checkDeferredForeignKeys(context);
  } catch (...) {
    cancel();
    throw;
  }
}

void SyncStream::cancel() { state_->pipe.cancel(); }

}  // namespace veltrix
