/*
 * Named constants for the symbols the notes pages draw as text, each a single character from
 * Unicode's private use area. Such characters have no standard shape, so they need a font that
 * places its icons at these positions; another font shows an empty box or something unrelated.
 */
#pragma once
// Icon-font code points of the notes pages.

namespace veltrix::note_glyphs {
inline constexpr char32_t house = 0xF015;
inline constexpr char32_t comment = 0xF075;
inline constexpr char32_t chevronRight = 0xF054;
inline constexpr char32_t chevronLeft = 0xF053;
inline constexpr char32_t image = 0xF03E;
inline constexpr char32_t images = 0xF302;
inline constexpr char32_t addPhoto = 0xF030;
inline constexpr char32_t addCircle = 0xF055;
inline constexpr char32_t send = 0xF1D8;
inline constexpr char32_t check = 0xF00C;
inline constexpr char32_t trash = 0xF1F8;
inline constexpr char32_t pencil = 0xF303;
inline constexpr char32_t clock = 0xF017;
inline constexpr char32_t important = 0xF06A;
inline constexpr char32_t caretDown = 0xF0D7;
inline constexpr char32_t close = 0xF00D;
inline constexpr char32_t warning = 0xF071;
inline constexpr char32_t brokenImage = 0xF1C5;
inline constexpr char32_t copy = 0xF0C5;
inline constexpr char32_t download = 0xF019;
inline constexpr char32_t edit = 0xF044;
inline constexpr char32_t rotate = 0xF2F9;
inline constexpr char32_t crop = 0xF125;
inline constexpr char32_t hourglass = 0xF254;
inline constexpr char32_t arrowLeft = 0xF060;
inline constexpr char32_t arrowRight = 0xF061;
// Same code point as important, so the two look identical on screen. They are separate constants,
// and changing one leaves the other as it is.
inline constexpr char32_t error = 0xF06A;
inline constexpr char32_t upload = 0xF0AA;
inline constexpr char32_t circleCheck = 0xF058;
inline constexpr char32_t noPhoto = 0xF05E;
inline constexpr char32_t retry = 0xF01E;
}  // namespace veltrix::note_glyphs
