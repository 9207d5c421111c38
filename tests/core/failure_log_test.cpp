// Failures the user did not expect reach the log of every build as warnings
// that name what failed and the error's kind, never the error's own text;
// a refusal the user is shown stays a debug line.

#include "core/failure_log.h"
#include "core/logging.h"
#include "support/test_support.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace veltrix {
namespace {

// An error that says what it is by a code, its own text quoting the data.
class CodedFault : public std::runtime_error, public LoggableError {
 public:
  CodedFault(int code, bool refusal)
      : std::runtime_error("Note 'Call Hector Alvarez' by halvarez@example.com failed"),
        code_(code),
        refusal_(refusal) {}
  QString logText() const override { return QStringLiteral("CodedFault %1").arg(code_); }
  bool isRefusal() const override { return refusal_; }

 private:
  int code_;
  bool refusal_;
};

constexpr char kPersonalName[] = "Hector Alvarez";
constexpr char kPersonalMail[] = "halvarez@example.com";

TEST(FailureLog, AFailureIsAWarningThatNamesItsKindAndNeverItsData) {
  struct Case {
    const char* what;
    std::function<void()> raise;
    const char* expected;  // the warning's text
  };
  const Case cases[] = {
      {"an error that describes itself", [] { throw CodedFault(19, false); }, "Note update failed: CodedFault 19"},
      {"any other error: its type",
       [] { throw std::runtime_error("Community 'Hector Alvarez' (halvarez@example.com) not found"); },
       "Note update failed: std::runtime_error"},
      {"not an exception at all", [] { throw 5; }, "Note update failed: unknown error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const test::LogCapture log;
    try {
      c.raise();
    } catch (...) {
      logFailureUnlessRefused(logDb, "Note update failed", std::current_exception());
    }
    EXPECT_EQ(test::LogCapture::warnings(), QStringList{QString::fromLatin1(c.expected)});
    const QString all = test::LogCapture::lines().join(u'\n');
    EXPECT_FALSE(all.contains(QLatin1String(kPersonalName)) || all.contains(QLatin1String(kPersonalMail)))
        << all.toStdString();
  }
}

// A wrong password or a name already taken: the user is told, and the log
// keeps a debug line only.
TEST(FailureLog, ARefusalTheUserIsShownStaysADebugLine) {
  const test::LogCapture log;
  try {
    throw CodedFault(401, true);
  } catch (...) {
    logFailureUnlessRefused(logUi, "Login failed", std::current_exception());
  }
  EXPECT_TRUE(test::LogCapture::warnings().isEmpty()) << test::LogCapture::warnings().join(u'\n').toStdString();
  EXPECT_EQ(test::LogCapture::lines(), QStringList{QStringLiteral("Login failed (refused): CodedFault 401")});

  // Where no refusal is expected, it is a failure like any other.
  try {
    throw CodedFault(403, true);
  } catch (...) {
    logFailure(logUi, "Community could not be read", std::current_exception());
  }
  EXPECT_EQ(test::LogCapture::warnings(), QStringList{QStringLiteral("Community could not be read: CodedFault 403")});
}

}  // namespace
}  // namespace veltrix
