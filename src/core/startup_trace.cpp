/*
 * Prints each mark once, checking it against a set shared by all threads; markRowsDelivered sends
 * one mark per table down the same path.
 */
#include "core/startup_trace.h"

#include <QtGlobal>

#include <cstdio>
#include <mutex>

namespace veltrix {

bool startupTraceOn() {
  // Read once: changing the variable later has no effect.
  static const bool on = qEnvironmentVariableIsSet("VELTRIX_STARTUP_TRACE");
  return on;
}

void markStartup(const QString& mark) {
  if (!startupTraceOn()) return;
  static std::mutex mutex;
  static QSet<QString> reached;
  std::lock_guard lock(mutex);
  if (reached.contains(mark)) return;
  reached.insert(mark);
  std::fprintf(stderr, "veltrix-startup: %s\n", mark.toUtf8().constData());
  std::fflush(stderr);
}

void markRowsDelivered(const QSet<QString>& tables) {
  if (!startupTraceOn()) return;
  for (const QString& table : tables) markStartup(QStringLiteral("rows of ") + table);
}

}  // namespace veltrix
