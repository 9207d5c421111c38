#pragma once
// Code points of the glyphs of the notes pages and the upload popover, beside
// the program's others (glyph_codes.h); drawn by widgets/icons.h.

namespace veltrix::glyphs {
inline constexpr char32_t house = 0xF015;
inline constexpr char32_t comment = 0xF075;
inline constexpr char32_t image = 0xF03E;
inline constexpr char32_t addPhoto = 0xF030;
inline constexpr char32_t addCircle = 0xF055;
inline constexpr char32_t send = 0xF1D8;
inline constexpr char32_t caretDown = 0xF0D7;
inline constexpr char32_t brokenImage = 0xF1C5;
inline constexpr char32_t copy = 0xF0C5;
inline constexpr char32_t hourglass = 0xF254;
inline constexpr char32_t upload = 0xF0AA;
inline constexpr char32_t circleCheck = 0xF058;
inline constexpr char32_t noPhoto = 0xF05E;
}  // namespace veltrix::glyphs
