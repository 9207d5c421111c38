#pragma once
// Colour arithmetic shared by the theme and the pages.

#include <QColor>

namespace veltrix {

// Raises the HSL lightness by amount/100, clamped to 0..1; black is first
// given saturation 0. Below 1 returns the colour unchanged, above 100 white.
QColor lighten(const QColor& color, double amount);
// Lowers the HSL lightness the same way; above 100 returns black.
QColor darken(const QColor& color, double amount);
// The colour's red, green and blue with opacity 0..1 (replaces its alpha).
QColor withOpacity(const QColor& color, double opacity);
// The colour's red, green and blue with alpha 0..255 (replaces its alpha).
QColor withAlpha(const QColor& color, int alpha);
// The foreground composited over the background (source-over).
QColor alphaBlend(const QColor& foreground, const QColor& background);
// The WCAG contrast ratio (1..21) of a colour drawn over an opaque
// background (a translucent foreground is composited first).
double contrastRatio(const QColor& foreground, const QColor& background);
// "#aarrggbb" for style sheets.
QString cssColor(const QColor& color);

// Named Material colours.
namespace material {
inline QColor black() { return QColor::fromRgba(0xFF000000); }
inline QColor white() { return QColor::fromRgba(0xFFFFFFFF); }
inline QColor transparent() { return QColor::fromRgba(0x00000000); }
inline QColor black87() { return QColor::fromRgba(0xDD000000); }
inline QColor black54() { return QColor::fromRgba(0x8A000000); }
inline QColor grey() { return QColor::fromRgba(0xFF9E9E9E); }
inline QColor red() { return QColor::fromRgba(0xFFF44336); }
inline QColor amber() { return QColor::fromRgba(0xFFFFC107); }
inline QColor orange() { return QColor::fromRgba(0xFFFF9800); }
}  // namespace material

}  // namespace veltrix
