#pragma once
// File operations shared by the attachment store and the thumbnail unpacking.

#include <QByteArray>
#include <QString>

namespace veltrix {

// Writes `bytes` to `path` (its folders created), replacing any file there
// only once the new content is complete. Throws std::runtime_error.
void writeFileReplacing(const QString& path, const QByteArray& bytes);

}  // namespace veltrix
