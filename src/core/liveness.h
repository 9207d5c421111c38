#pragma once
// Whether the object a coroutine works for still lives. A coroutine of a
// service resumes from the event loop, possibly after the service (and what
// it was given) has been torn down: at shut-down, at the end of a session, in
// a test. The owner holds a Liveness as a member; the coroutine takes a token
// before its first await and ends quietly, touching nothing of the owner,
// once the token says the owner is gone.

#include <memory>

namespace veltrix {

class LivenessToken {
 public:
  // True while the owner lives.
  explicit operator bool() const { return alive_ && *alive_; }

 private:
  friend class Liveness;
  explicit LivenessToken(std::shared_ptr<const bool> alive) : alive_(std::move(alive)) {}
  std::shared_ptr<const bool> alive_;
};

class Liveness {
 public:
  Liveness() = default;
  ~Liveness() { *alive_ = false; }
  Liveness(const Liveness&) = delete;
  Liveness& operator=(const Liveness&) = delete;

  LivenessToken token() const { return LivenessToken(alive_); }

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace veltrix
