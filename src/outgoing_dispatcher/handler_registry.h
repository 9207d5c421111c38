#pragma once
// The handlers of the outbox, found by the item's payload type name.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace veltrix {

class BaseHandler;

// Decodes an item's data, builds its handler and runs its init().
using HandlerFactory = std::function<std::unique_ptr<BaseHandler>(const QString& data)>;

class HandlerRegistry {
 public:
  explicit HandlerRegistry(std::vector<std::pair<QString, HandlerFactory>> entries) : entries_(std::move(entries)) {}
  // None for a type that has no handler.
  const HandlerFactory* find(const QString& type) const;
  // The registered type names, in registration order.
  QStringList keys() const;

 private:
  std::vector<std::pair<QString, HandlerFactory>> entries_;
};

// The six handlers, built on first use.
const HandlerRegistry& handlerRegistry();

// An item whose type has no handler.
class MissingHandlerError : public std::logic_error {
 public:
  explicit MissingHandlerError(const QString& type);
};

// The ready handler for an item: throws MissingHandlerError for an unknown
// type, and the decoding error for data that does not fit its payload.
std::unique_ptr<BaseHandler> buildHandler(const QString& type, const QString& data);

}  // namespace veltrix
