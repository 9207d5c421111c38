/*
 * Scans the text once, tracking only string state and bracket depth, so the check itself needs no
 * recursion.
 */
#include "core/json_depth.h"

namespace veltrix {

bool jsonDepthWithin(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;  // the escaped character, a quote among them
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > limit) return false;
        break;
      case ']':
      case '}':
        // Stray closers cannot bank extra depth: with limit 2, "]][[[" is still refused at its
        // third opener.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return true;
}

}  // namespace veltrix
