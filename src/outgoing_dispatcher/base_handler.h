#pragma once
// A handler sends one outbox item: it is built from the item's data for one
// attempt, sends it, applies the service's answer locally, and knows how to
// undo the local effect of an item that was given up.

#include <qcoro/qcorotask.h>

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <stdexcept>

namespace veltrix {

class BaseHandler {
 public:
  // `json` is the item's data, decoded.
  explicit BaseHandler(std::shared_ptr<const nlohmann::ordered_json> json) : json_(std::move(json)) {}
  virtual ~BaseHandler() = default;
  BaseHandler(const BaseHandler&) = delete;
  BaseHandler& operator=(const BaseHandler&) = delete;

  // Builds the typed payload from the decoded data; throws when it does not fit.
  virtual void init() = 0;
  // Sends the item and applies the answer; completing means the item is done,
  // throwing means the attempt failed.
  virtual QCoro::Task<> execute() = 0;
  // After the item was given up.
  virtual QCoro::Task<> onFailure();
  // After a failed attempt that leaves the item pending.
  virtual QCoro::Task<> onRetry();

 protected:
  const nlohmann::ordered_json& json() const { return *json_; }

 private:
  std::shared_ptr<const nlohmann::ordered_json> json_;
};

// The service refused an item (its result said no).
class OutboxRefusedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The service refused an item in a way that sending it again unchanged would
// only repeat: the item is given up at once, whatever its count, and its
// failure hook runs.
class OutboxGivenUpError : public OutboxRefusedError {
 public:
  using OutboxRefusedError::OutboxRefusedError;
};

}  // namespace veltrix
