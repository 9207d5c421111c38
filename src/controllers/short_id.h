#pragma once
// Short random identifiers for notes, attachments and staged files: drawn
// from the 64 URL-safe characters with the system's secure random source, so
// ids made offline on several machines do not collide.

#include <QString>

namespace veltrix {

constexpr int kNoteIdLength = 21;
constexpr int kStagedNameLength = 36;

// `length` characters of A-Z, a-z, 0-9, '_' and '-'.
QString shortRandomId(int length = kNoteIdLength);

}  // namespace veltrix
