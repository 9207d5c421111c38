#pragma once
// File names suggested by the service (download headers) turned into names
// that are safe to offer in a save dialog: the suggestion is only a hint.

#include <QString>

namespace veltrix {

// The base name of the suggestion (no folder part, no "..", no control or
// reserved characters, not a device name such as CON or LPT1), with the
// expected extension forced on it; `fallback` when nothing usable remains.
// `extension` is given without its dot ("csv").
QString safeSuggestedFileName(const QString& suggestion, const QString& extension, const QString& fallback);

}  // namespace veltrix
