/*
 * Composes the message texts of the wire errors and shortens arbitrary text to a printable
 * excerpt. The constructors hand a finished message to the Error base and keep its parts for the
 * accessors. The excerpt walks its input one UTF-8 sequence at a time, and the two halves share no
 * state.
 */
#include "model/wire_errors.h"
#include "model/printable_excerpt.h"

#include <cstdint>

namespace veltrix::wire {

namespace {

// The length of the UTF-8 sequence starting at `at`, or 0 when broken.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  std::uint32_t point = 0;
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    point = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    point = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    point = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    point = (point << 6) | (next & 0x3F);
  }
  // Indexed by length, this rejects overlong forms: E0 80 AF decodes to 0x2F, below the 0x800 that
  // three bytes require.
  const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
  if (point >= 0x80 && point < 0xA0) return 0;  // C1 control characters
  return length;
}

}  // namespace

std::string printableExcerpt(std::string_view text, std::size_t maxChars) {
  std::string out;
  std::size_t chars = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    // Tested only while text remains, so input of exactly maxChars characters gets no dots; the
    // dots come on top of the limit.
    if (chars == maxChars) return out + "...";
    const std::size_t length = sequenceLength(text, at);
    const auto c = static_cast<unsigned char>(text[at]);
    if (length == 0 || (length == 1 && (c < 0x20 || c == 0x7F))) {
      out += '?';
      // A broken sequence skips one byte, so a valid character right after it survives. C2 85
      // therefore becomes two question marks, each counted.
      at += length == 0 ? 1 : length;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
    ++chars;
  }
  return out;
}

// The base is initialised first, so the message copies both names before they are moved into the
// members.
MissingFieldError::MissingFieldError(std::string typeName, std::string fieldName)
    : Error("Tried to construct class \"" + typeName + "\" with null for non-nullable field \"" + fieldName + "\"."),
      typeName_(std::move(typeName)),
      fieldName_(std::move(fieldName)) {}

NestedFieldError::NestedFieldError(std::string typeName, std::string fieldName, const std::string& inner)
    : Error("Tried to build class \"" + typeName + "\" but nested builder for field \"" + fieldName +
            "\" threw: " + inner),
      typeName_(std::move(typeName)),
      fieldName_(std::move(fieldName)) {}

// The root cause stays null until setRootCause is called.
DeserializationError::DeserializationError(std::string expectedType, std::string causeText)
    : Error("Deserializing to '" + expectedType + "' failed due to: " + causeText),
      expectedType_(std::move(expectedType)),
      causeText_(std::move(causeText)) {}

// message_ keeps the text without the prefix that what() shows.
InvalidArgumentError::InvalidArgumentError(const std::string& message, std::string value)
    : Error(message.empty() ? "Invalid argument(s)" : "Invalid argument(s): " + message),
      message_(message),
      value_(std::move(value)) {}

FormatError::FormatError(const std::string& message, std::string source) : Error(message), source_(std::move(source)) {}

}  // namespace veltrix::wire
