#pragma once
// A failure the user did not expect (a database or network fault) reaches
// the log in every build, as a warning: a release build writes no debug
// line. Its line names what failed and the error's kind and codes, never
// the error's own text, which may carry names, e-mail addresses, note texts
// or a token (a service's message, a value in a parse error). A refusal the
// user is shown and expects (a wrong password, a name already taken) stays a
// debug line. Every such line goes through here, so the rule lives once.

#include <QAnyStringView>
#include <QLoggingCategory>
#include <QString>

#include <exception>

namespace veltrix {

// An error that can say what it is without the data it was about.
class LoggableError {
 public:
  virtual ~LoggableError() = default;
  // Kinds, codes and ids only ("SqliteError 1/1: SQL logic error").
  virtual QString logText() const = 0;
  // The service refused what the user asked, and the user is shown why.
  virtual bool isRefusal() const { return false; }
};

// A logging category of core/logging.h (logDb, logPages, ...).
using LogCategory = const QLoggingCategory& (*)();

// What the log may say about `error`: its logText(), or its type's name.
QString loggableDescription(std::exception_ptr error);

// Logs that `what` failed ("Community update failed") with `error`, as a
// warning.
void logFailure(LogCategory category, QAnyStringView what, std::exception_ptr error);

// The same, but a refusal the user is shown stays a debug line.
void logFailureUnlessRefused(LogCategory category, QAnyStringView what, std::exception_ptr error);

}  // namespace veltrix
