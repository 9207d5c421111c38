// Asking a stored error what it is: the type itself, a type derived from it,
// another type, a thrown value that is no std::exception, and no error at all.

#include "core/holds_error.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace veltrix {
namespace {

struct HeldBaseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct HeldDerivedError : HeldBaseError {
  using HeldBaseError::HeldBaseError;
};

TEST(HoldsError, MatchesTheTypeAndWhatDerivesFromItOnly) {
  struct Case {
    const char* name;
    std::exception_ptr error;
    bool base;
    bool derived;
  };
  // In the first row an error stored as the base does not count as the derived type. The last two
  // rows hold an int and a null pointer, and both questions must answer false for them without
  // throwing.
  const Case cases[] = {
      {"the type", std::make_exception_ptr(HeldBaseError("b")), true, false},
      {"a derived type", std::make_exception_ptr(HeldDerivedError("d")), true, true},
      {"another type", std::make_exception_ptr(std::logic_error("l")), false, false},
      {"not an exception", std::make_exception_ptr(42), false, false},
      {"no error", nullptr, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(holdsError<HeldBaseError>(c.error), c.base) << c.name;
    EXPECT_EQ(holdsError<HeldDerivedError>(c.error), c.derived) << c.name;
  }
}

TEST(HoldsError, ReadsTheMatchedExceptionOrGivesTheFallback) {
  // Takes the base by reference, so a derived error is read without slicing, and returns an owned
  // string, so the result does not point into the exception.
  const auto what = [](const HeldBaseError& e) { return std::string(e.what()); };
  EXPECT_EQ(readError<HeldBaseError>(std::make_exception_ptr(HeldDerivedError("derived")), what, std::string("none")),
            "derived");
  // The fallback covers each kind of miss from here on: an unrelated exception, a thrown int and a
  // null pointer.
  EXPECT_EQ(readError<HeldBaseError>(std::make_exception_ptr(std::logic_error("other")), what, std::string("none")),
            "none");
  EXPECT_EQ(readError<HeldBaseError>(std::make_exception_ptr(7), what, std::string("none")), "none");
  EXPECT_EQ(readError<HeldBaseError>(nullptr, what, std::string("none")), "none");
}

}  // namespace
}  // namespace veltrix
