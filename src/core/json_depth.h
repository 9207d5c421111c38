#pragma once
// JSON from outside the program (service answers, the settings file) is read
// with a nesting limit: a text nested deeper is refused before a parser or a
// reader walks it, so it costs neither the stack nor a tree of millions of
// empty containers.

#include <string_view>

namespace veltrix {

// No answer of the service nests more than a handful of levels.
inline constexpr int kMaxJsonDepth = 256;

// True when no array or object of `text` opens deeper than `limit` levels.
// Brackets inside strings do not count; the text need not be valid JSON.
bool jsonDepthWithin(std::string_view text, int limit = kMaxJsonDepth);

}  // namespace veltrix
