/*
 * Gives errors that no caller awaits one way out: spawn wraps a task in a detached coroutine,
 * whose escaping exception goes through reportUncaughtError to the handler kept in a single static
 * slot.
 */
#include "core/async.h"
#include "core/failure_log.h"
#include "core/holds_error.h"
#include "core/logging.h"

#include <stdexcept>

namespace veltrix {
namespace {

void logUncaught(std::exception_ptr error) {
  qCCritical(logCore).noquote() << "Uncaught error:" << loggableDescription(error);
}

UncaughtErrorHandler& handlerSlot() {
  static UncaughtErrorHandler handler = logUncaught;
  return handler;
}

// Taking the task by value keeps it alive in this coroutine's frame across suspensions, after
// spawn has returned.
Detached runDetached(QCoro::Task<> task) { co_await std::move(task); }

}  // namespace

UncaughtErrorHandler setUncaughtErrorHandler(UncaughtErrorHandler handler) {
  auto previous = std::move(handlerSlot());
  // An empty handler restores the logging default, so the slot stays callable.
  handlerSlot() = handler ? std::move(handler) : UncaughtErrorHandler(logUncaught);
  return previous;
}

void reportUncaughtError(std::exception_ptr error) {
  // A throwing handler must not take the event loop down with it.
  try {
    handlerSlot()(error);
  } catch (...) {
    logUncaught(std::current_exception());
  }
}

QString describeError(std::exception_ptr error) {
  if (!error) return QStringLiteral("(no error)");
  return readError<std::exception>(
      error, [](const std::exception& e) { return QString::fromUtf8(e.what()); }, QStringLiteral("unknown error"));
}

void spawn(QCoro::Task<> task) { runDetached(std::move(task)); }

}  // namespace veltrix
