/*
 * Classifies a stored exception by rethrowing it, then writes one log line that never includes
 * what(). logFailureUnlessRefused() chooses the level and hands whatever is no refusal to
 * logFailure(); both take their text from loggableDescription().
 */
#include "core/failure_log.h"

#include <memory>
#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

namespace veltrix {
namespace {

// The readable name of an exception's type: what any error may say.
QString typeName(const std::type_info& type) {
#if __has_include(<cxxabi.h>)
  int status = 0;
  // __cxa_demangle allocates its result with malloc, so it has to be released with free, not
  // delete.
  const std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                    std::free);
  if (status == 0 && name) return QString::fromLatin1(name.get());
#endif
  return QString::fromLatin1(type.name());
}

bool isRefusal(std::exception_ptr error) {
  try {
    // A null error must not be rethrown; it counts as no refusal and is logged as a warning.
    if (error) std::rethrow_exception(error);
  } catch (const LoggableError& e) {
    return e.isRefusal();
  } catch (...) {}
  return false;
}

}  // namespace

QString loggableDescription(std::exception_ptr error) {
  if (!error) return QStringLiteral("(no error)");
  try {
    std::rethrow_exception(error);
  } catch (const LoggableError& e) {
    // Caught ahead of std::exception: an error deriving from both would otherwise be logged by
    // type name alone.
    return e.logText();
  } catch (const std::exception& e) {
    return typeName(typeid(e));
  } catch (...) {}
  return QStringLiteral("unknown error");
}

void logFailure(LogCategory category, QAnyStringView what, std::exception_ptr error) {
  qCWarning(category).noquote() << what.toString() + QStringLiteral(": ") + loggableDescription(error);
}

void logFailureUnlessRefused(LogCategory category, QAnyStringView what, std::exception_ptr error) {
  if (!isRefusal(error)) {
    logFailure(category, what, error);
    return;
  }
  qCDebug(category).noquote() << what.toString() + QStringLiteral(" (refused): ") + loggableDescription(error);
}

}  // namespace veltrix
