#pragma once
// Running coroutines on the UI thread without awaiting them.

#include <coroutine>
#include <exception>
#include <functional>

#include <qcoro/qcorotask.h>

namespace veltrix {

using UncaughtErrorHandler = std::function<void(std::exception_ptr)>;

// Replaces the one application-wide handler of errors that no caller awaits.
// Returns the previous handler. The default logs the error.
UncaughtErrorHandler setUncaughtErrorHandler(UncaughtErrorHandler handler);

// Hands an error to the application-wide handler.
void reportUncaughtError(std::exception_ptr error);

// An exception's own text (what()), or a generic line. It may quote the
// user's data: the log says what failed through core/failure_log.h instead.
QString describeError(std::exception_ptr error);

// A coroutine that starts at once and frees itself when done; an escaping
// exception goes to the uncaught-error handler.
struct Detached {
  struct promise_type {
    Detached get_return_object() noexcept { return {}; }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { reportUncaughtError(std::current_exception()); }
  };
};

// Starts a task without awaiting it; its failure reaches the uncaught-error handler.
void spawn(QCoro::Task<> task);

}  // namespace veltrix
