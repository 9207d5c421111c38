#pragma once
// Asking a stored error what it is. An std::exception_ptr tells nothing of its
// exception's type; the one way to learn it is to throw it again and catch the
// type in question. These two templates are that one place: holdsError for a
// yes or no, readError for what the caller reads from the matched exception.

#include <exception>
#include <utility>

namespace veltrix {

// What `read` makes of `error`'s exception when it is an E (or derives from
// one), else `otherwise`; an empty `error` is `otherwise` too.
template <class E, class Read, class Result>
Result readError(const std::exception_ptr& error, Read&& read, Result otherwise) {
  if (!error) return otherwise;
  try {
    std::rethrow_exception(error);
  } catch (const E& e) {
    return std::forward<Read>(read)(e);
  } catch (...) {
    return otherwise;
  }
}

// Whether `error` holds an exception of type E or of a type derived from it.
template <class E>
bool holdsError(const std::exception_ptr& error) {
  return readError<E>(
      error, [](const E&) { return true; }, false);
}

}  // namespace veltrix
