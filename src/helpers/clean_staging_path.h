#pragma once
// Emptying the photo staging folder at start: photos staged by an earlier run
// that never reached the attachment store.

#include <QString>

#include <chrono>

#include <qcoro/qcorotask.h>

namespace veltrix {

// Waits `delay`, then deletes the entries directly inside `stagingFolder`, one
// after the other: files, links and empty folders (nothing recursive). The
// first deletion that fails ends the run with a std::runtime_error; the entries
// after it stay until the next start. A missing folder holds nothing to delete.
QCoro::Task<> cleanStagingPath(QString stagingFolder, std::chrono::milliseconds delay);

}  // namespace veltrix
