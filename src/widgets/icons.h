#pragma once
// Icons drawn from glyphs of the system's fonts, addressed by the icon-font
// code points the pages name.

#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QPixmap>

#include "controllers/glyph_codes.h"

namespace veltrix {


// The character drawn for a glyph.
QString glyphText(char32_t glyph);
QPixmap glyphPixmap(char32_t glyph, const QColor& color, int size);
QIcon glyphIcon(char32_t glyph, const QColor& color, int size);
// A label showing the glyph, centred in a box of the given width (0: the glyph's size).
QLabel* glyphLabel(char32_t glyph, const QColor& color, int size, int boxWidth = 0, QWidget* parent = nullptr);

}  // namespace veltrix
