#pragma once
// File operations shared by the attachment store and the thumbnail unpacking.

#include <QByteArray>
#include <QString>

namespace veltrix {

// Writes `bytes` to `path` (its folders created), replacing any file there
// only once the new content is complete; a failed write leaves no file.
// Throws DiskFullError when the disk is full, else FileWriteError.
void writeFileReplacing(const QString& path, const QByteArray& bytes);

}  // namespace veltrix
