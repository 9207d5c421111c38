/*
 * Shifts a colour's lightness, replaces its alpha, blends one colour over another and measures the
 * contrast of two. Lightening and darkening share one helper that goes through HSL and differ in
 * the sign of the shift. The contrast measure blends the foreground first, so its figure is for
 * the colour as seen. The functions keep no state and return new values.
 */
#include "widgets/colors.h"

#include <algorithm>
#include <cmath>

namespace veltrix {

namespace {

// Black lightened by 20 arrives here with delta 0.2 and comes out as the grey (51, 51, 51).
QColor shiftLightness(const QColor& color, double delta) {
  float h = 0;
  float s = 0;
  float l = 0;
  float a = 0;
  color.toHsl().getHslF(&h, &s, &l, &a);
  if (color.red() == 0 && color.green() == 0 && color.blue() == 0) s = 0;
  if (h < 0) h = 0;  // achromatic
  const double lightness = std::clamp(static_cast<double>(l) + delta, 0.0, 1.0);
  // Rounded to 8 bits a channel, as the colour reads back from a style sheet.
  return QColor::fromRgba(QColor::fromHslF(h, s, static_cast<float>(lightness), a).rgba());
}

}  // namespace

QColor lighten(const QColor& color, double amount) {
  if (amount < 1) return color;
  if (amount > 100) return material::white();
  return shiftLightness(color, amount / 100.0);
}

QColor darken(const QColor& color, double amount) {
  if (amount < 1) return color;
  if (amount > 100) return material::black();
  return shiftLightness(color, -amount / 100.0);
}

QColor withOpacity(const QColor& color, double opacity) {
  QColor out = color;
  // The added 0.5 makes the cast round to the nearest step: opacity 0.5 gives 128, not 127.
  out.setAlpha(static_cast<int>(std::clamp(opacity, 0.0, 1.0) * 255 + 0.5));
  return out;
}

QColor withAlpha(const QColor& color, int alpha) {
  QColor out = color;
  out.setAlpha(std::clamp(alpha, 0, 255));
  return out;
}

namespace {
// Relative luminance of an opaque colour (WCAG 2).
double luminance(const QColor& color) {
  const auto channel = [](double value) {
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}
}  // namespace

double contrastRatio(const QColor& foreground, const QColor& background) {
  const double a = luminance(alphaBlend(foreground, background));
  const double b = luminance(background);
  // The lighter luminance is always on top, so the ratio never falls below 1; black on white gives
  // 1.05 / 0.05 = 21.
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor alphaBlend(const QColor& foreground, const QColor& background) {
  const double a = foreground.alphaF();
  if (a >= 1.0) return foreground;
  const double b = background.alphaF();
  const double outAlpha = a + b * (1 - a);
  // Two fully transparent colours leave no alpha to divide by below.
  if (outAlpha <= 0) return material::transparent();
  // Each channel is weighted by its alpha, then divided by the resulting alpha because QColor
  // holds unpremultiplied values. Black at alpha 128 over opaque white gives 127.
  const auto channel = [&](int f, int g) { return static_cast<int>((f * a + g * b * (1 - a)) / outAlpha + 0.5); };
  return QColor(channel(foreground.red(), background.red()), channel(foreground.green(), background.green()),
                channel(foreground.blue(), background.blue()), static_cast<int>(outAlpha * 255 + 0.5));
}

QString cssColor(const QColor& color) { return color.name(QColor::HexArgb); }

}  // namespace veltrix
