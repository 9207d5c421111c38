#pragma once
// Marks on the way from the process start to the first page with its data,
// for the start-up benchmark. With VELTRIX_STARTUP_TRACE set, the first time
// each mark is reached it is written to the standard error as
// "veltrix-startup: <mark>", so the benchmark, which started the process,
// times it from outside. Without it a mark costs one test of a flag.

#include <QSet>
#include <QString>

namespace veltrix {

bool startupTraceOn();

// Writes the mark the first time it is reached; thread-safe.
void markStartup(const QString& mark);

// "rows of <table>" for each table a query read, once its rows were delivered.
void markRowsDelivered(const QSet<QString>& tables);

}  // namespace veltrix
