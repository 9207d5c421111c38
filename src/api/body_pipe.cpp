#include "api/body_pipe.h"

namespace veltrix::api {

BodyPipe::BodyPipe() : buffer_(*this), stream_(&buffer_) {}

BodyPipe::~BodyPipe() = default;

bool BodyPipe::take(QByteArray piece) {
  std::lock_guard lock(mutex_);
  if (piece.isEmpty() || stopped_ || finished_ || failed_) return true;
  waiting_ += piece.size();
  pieces_.push_back(std::move(piece));
  arrived_.notify_one();
  if (waiting_ < kMaxWaitingBytes) return true;
  clientWaits_ = true;
  return false;
}

void BodyPipe::onRoom(std::function<void()> readOn) {
  std::lock_guard lock(mutex_);
  readOn_ = std::move(readOn);
}

void BodyPipe::finish() {
  std::lock_guard lock(mutex_);
  finished_ = true;
  arrived_.notify_one();
}

void BodyPipe::fail() {
  std::lock_guard lock(mutex_);
  failed_ = true;
  pieces_.clear();
  waiting_ = 0;
  arrived_.notify_one();
}

qsizetype BodyPipe::waitingBytes() {
  std::lock_guard lock(mutex_);
  return waiting_;
}

void BodyPipe::stopReading() {
  std::lock_guard lock(mutex_);
  if (!stopped_ && !finished_ && !failed_) gaveUp_ = true;
  stopped_ = true;
  pieces_.clear();
  waiting_ = 0;
  arrived_.notify_all();
  // The client hears of it also when it was not waiting for room.
  clientWaits_ = true;
  wakeClientLocked();
}

bool BodyPipe::readerGaveUp() {
  std::lock_guard lock(mutex_);
  return gaveUp_;
}

// Posting to the client's thread is all readOn does, so it may run under the
// lock; the lock also keeps the client from going away meanwhile.
void BodyPipe::wakeClientLocked() {
  if (!clientWaits_) return;
  clientWaits_ = false;
  if (readOn_) readOn_();
}

QByteArray BodyPipe::next() {
  std::unique_lock lock(mutex_);
  arrived_.wait(lock, [this] { return !pieces_.empty() || finished_ || failed_ || stopped_; });
  if (failed_) throw BodyBrokenError();
  if (pieces_.empty() || stopped_) return {};
  QByteArray piece = std::move(pieces_.front());
  pieces_.pop_front();
  waiting_ -= piece.size();
  // Read on once half the room is free again, not after every piece.
  if (waiting_ <= kMaxWaitingBytes / 2) wakeClientLocked();
  return piece;
}

BodyPipe::Buffer::int_type BodyPipe::Buffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  current_ = pipe_.next();
  if (current_.isEmpty()) return traits_type::eof();
  // The reader only reads: the get area points into the piece it holds.
  char* begin = const_cast<char*>(current_.constData());
  setg(begin, begin, begin + current_.size());
  return traits_type::to_int_type(*gptr());
}

}  // namespace veltrix::api
