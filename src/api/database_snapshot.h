#pragma once

#include <QString>

namespace veltrix::api {

// Copies a SQLite database into `target` as one consistent snapshot (the
// online backup API, a few pages per step), safe while another connection
// writes the source. It blocks for as long as the copy takes: call it off the
// UI thread. Returns false with a reason when the source cannot be read.
bool snapshotDatabase(const QString& source, const QString& target, QString* error = nullptr);

}  // namespace veltrix::api
