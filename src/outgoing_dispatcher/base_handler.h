#pragma once
// A handler sends one outbox item: it is built from the item's data for one
// attempt, sends it, applies the service's answer locally, and knows how to
// undo the local effect of an item that was given up.

#include <QString>

#include <qcoro/qcorotask.h>

#include <nlohmann/json_fwd.hpp>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace veltrix {

namespace db {
class AppDb;
class DbContext;
}  // namespace db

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
  // In the transaction that makes a given-up item pending again: what
  // onFailure marked as not sent waits to be sent once more.
  virtual void onSendAgain(db::AppDb& db, db::DbContext& c);
  // In the transaction that discards a given-up item: everything the
  // change touched here comes back as the service last had it (a value, a
  // note's text and photos, a note shown again), and what the service never
  // had goes with its files; changes the user made since stay.
  virtual void onDiscard(db::AppDb& db, db::DbContext& c);

 protected:
  const nlohmann::ordered_json& json() const { return *json_; }

 private:
  std::shared_ptr<const nlohmann::ordered_json> json_;
};

// What a refusal says when the service gives no reason.
inline constexpr char kChangeRefused[] = "The service refused this change.";

// The service refused an item (its result said no). Sending it again
// unchanged would only repeat the refusal: the item is given up at once,
// whatever its count, with `reason()`, the service's own message.
class OutboxRefusedError : public std::runtime_error {
 public:
  OutboxRefusedError(const std::string& what, QString reason) : std::runtime_error(what), reason_(std::move(reason)) {}
  const QString& reason() const { return reason_; }

 private:
  QString reason_;
};

// The service's reason when `failure` is its refusal of the item: an
// OutboxRefusedError, or an answer of status 400 to 499 other than 401 (the
// session is renewed), 408 and 429 (the service asks to try later), whose
// "message" is the reason when it sends one. None for a lost connection, a
// status of 500 or more, or a fault of this side: the item keeps its
// back-off.
std::optional<QString> refusalReason(const std::exception_ptr& failure);

}  // namespace veltrix
