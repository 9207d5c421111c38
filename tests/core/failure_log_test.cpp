// Failures the user did not expect reach the log of every build as warnings
// that name what failed and the error's kind, never the error's own text;
// a refusal the user is shown stays a debug line.

#include "core/failure_log.h"

#include "api/http_client_error.h"
#include "core/async.h"
#include "core/disk_full.h"
#include "core/logging.h"
#include "database/sqlite.h"
#include "model/wire_errors.h"
#include "support/test_support.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <system_error>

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

// Whether any line written holds the person's name or address.
bool logQuotesThePerson() {
  const QString all = test::LogCapture::lines().join(u'\n');
  return all.contains(QLatin1String(kPersonalName)) || all.contains(QLatin1String(kPersonalMail));
}

// An error of one kind, raised, and what its log line says of it.
struct RaisedCase {
  const char* what;
  std::function<void()> raise;
  const char* says;
};

std::exception_ptr raised(const std::function<void()>& raise) {
  try {
    raise();
  } catch (...) {
    return std::current_exception();
  }
  return {};
}

TEST(FailureLog, AFailureIsAWarningThatNamesItsKindAndNeverItsData) {
  const RaisedCase cases[] = {
      {"an error that describes itself", [] { throw CodedFault(19, false); }, "Note update failed: CodedFault 19"},
      {"any other error: its type",
       [] { throw std::runtime_error("Community 'Hector Alvarez' (halvarez@example.com) not found"); },
       "Note update failed: std::runtime_error"},
      {"not an exception at all", [] { throw 5; }, "Note update failed: unknown error"},
  };
  for (const RaisedCase& c : cases) {
    SCOPED_TRACE(c.what);
    const test::LogCapture log;
    logFailureUnlessRefused(logDb, "Note update failed", raised(c.raise));
    EXPECT_EQ(test::LogCapture::warnings(), QStringList{QString::fromLatin1(c.says)});
    EXPECT_FALSE(logQuotesThePerson()) << test::LogCapture::lines().join(u'\n').toStdString();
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

// Every family of error the program logs carries the user's data in its own
// text (a value in the SQL, the service's answer, a file's path); the log
// line keeps the kind and codes.
TEST(FailureLog, NoFamilyOfErrorPutsItsOwnTextInTheLog) {
  const std::string quoted = std::string("'") + kPersonalName + "' <" + kPersonalMail + ">";
  // Each line says the error's kind instead of its text.
  const RaisedCase cases[] = {
      {"database",
       [&] {
         throw db::SqliteError(SQLITE_CONSTRAINT, SQLITE_CONSTRAINT_CHECK,
                               QString::fromStdString("CHECK constraint failed: name <> " + quoted),
                               QString::fromStdString("INSERT INTO Community(name) VALUES(" + quoted + ")"));
       },
       "SqliteError 19/275"},
      {"database, full disk", [&] { throw DiskFullError("SQLite error 13 while running: " + quoted); },
       "veltrix::DiskFullError"},
      {"network",
       [&] {
         api::RequestOptions request;
         request.method = "PUT";
         request.path = QStringLiteral("/communities/7");
         api::HttpResponse answer;
         answer.statusCode = 500;
         answer.body = QByteArray::fromStdString("{\"error\": \"" + quoted + " exists\"}");
         throw api::HttpClientError(
             api::HttpErrorKind::BadResponse, request, QString::fromStdString("The name " + quoted + " is taken"),
             api::UnderlyingError{api::UnderlyingError::Type::Other, QString::fromStdString(quoted), {}}, answer);
       },
       "HttpClientError"},
      {"answer's form", [&] { throw wire::DeserializationError("Community", "name " + quoted + " is no integer"); },
       "veltrix::wire::DeserializationError"},
      {"file", [&] { throw FileWriteError("/home/h/" + quoted + ".xlsx could not be written"); },
       "veltrix::FileWriteError"},
      {"file system, with its code",
       [&] {
         throw std::filesystem::filesystem_error("cannot link", "/notes/" + quoted + ".jpg", "/lots/" + quoted,
                                                 std::make_error_code(std::errc::no_such_file_or_directory));
       },
       "filesystem_error generic:2"},
  };
  for (const RaisedCase& c : cases) {
    SCOPED_TRACE(c.what);
    const test::LogCapture log;
    logFailure(logDb, "Community update failed", raised(c.raise));
    ASSERT_EQ(test::LogCapture::warnings().size(), 1) << test::LogCapture::lines().join(u'\n').toStdString();
    const QString line = test::LogCapture::warnings().front();
    EXPECT_TRUE(line.startsWith(QStringLiteral("Community update failed: "))) << line.toStdString();
    EXPECT_TRUE(line.contains(QLatin1String(c.says))) << line.toStdString();
    EXPECT_FALSE(logQuotesThePerson()) << line.toStdString();
  }
}

// A real SQLITE_FULL: writes into a database file that may grow no more.
std::exception_ptr writeUntilTheDatabaseIsFull(const QString& path, const QString& value) {
  constexpr int kRowsThatOverflowOnePage = 1000;
  const db::Connection connection = db::Connection::open(path);
  connection.exec(QStringLiteral("CREATE TABLE Note(text TEXT); PRAGMA max_page_count = 2"));
  try {
    for (int i = 0; i < kRowsThatOverflowOnePage; ++i)
      connection.exec(QStringLiteral("INSERT INTO Note VALUES('%1')").arg(value));
  } catch (const DiskFullError&) {
    return std::current_exception();
  }
  return {};
}

// The program's own paths that used to write an error's text: a failure
// nobody awaited, and a full disk met by a database write.
TEST(FailureLog, TheProgramsFailuresReachTheLogWithoutTheirText) {
  const QString person = QStringLiteral("%1 <%2>").arg(QLatin1String(kPersonalName), QLatin1String(kPersonalMail));
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  struct Case {
    const char* path;
    std::function<void()> fail;
    const char* expected;  // the line written, warning or worse
  };
  const Case cases[] = {
      {"a task nobody awaits",
       [&] {
         auto failing = [](QString text) -> QCoro::Task<> {
           throw std::runtime_error(text.toStdString());
           co_return;
         };
         spawn(failing(QStringLiteral("Note '%1' could not be read").arg(person)));
       },
       "Uncaught error: std::runtime_error"},
      {"a full disk under the database",
       [&] {
         const std::exception_ptr full = writeUntilTheDatabaseIsFull(folder.filePath(QStringLiteral("n.db")), person);
         ASSERT_TRUE(full) << "the database never filled up";
         const QString where = QStringLiteral("Note edit");
         DiskFullNotices::instance().post(where, full);
         DiskFullNotices::instance().recovered(where);
       },
       "Note edit: the disk is full: veltrix::DiskFullError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const test::LogCapture log;
    c.fail();
    EXPECT_TRUE(test::LogCapture::warnings().contains(QLatin1String(c.expected)))
        << test::LogCapture::lines().join(u'\n').toStdString();
    EXPECT_FALSE(logQuotesThePerson()) << test::LogCapture::lines().join(u'\n').toStdString();
  }
}

}  // namespace
}  // namespace veltrix
