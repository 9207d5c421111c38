#pragma once
// A short printable form of a text read from outside, for error messages:
// the name of an unknown enumeration member is shown this way.

#include <cstddef>
#include <string>
#include <string_view>

namespace veltrix::wire {

// At most `maxChars` characters of `text`, control characters and broken
// UTF-8 replaced by "?", with "..." when cut: safe for a message and a log.
std::string printableExcerpt(std::string_view text, std::size_t maxChars = 40);

}  // namespace veltrix::wire
