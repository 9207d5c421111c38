#pragma once
// The program's icon set, drawn for it as line icons and addressed by the
// glyph codes the pages name (controllers/glyph_codes.h). One style for
// every icon: no font symbols, whatever fonts the machine has.

#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include "controllers/glyph_codes.h"
#include "widgets/theme.h"

class QAbstractButton;

namespace veltrix {

// Whether the set draws the glyph (a code without a drawing gives an empty icon).
bool hasIcon(char32_t glyph);
QPixmap glyphPixmap(char32_t glyph, const QColor& color, int size);
QIcon glyphIcon(char32_t glyph, const QColor& color, int size);
// A label showing the glyph, centred in a box of the given width (0: the glyph's size).
QLabel* glyphLabel(char32_t glyph, const QColor& color, int size, int boxWidth = 0, QWidget* parent = nullptr);

// As above, in a colour of the current look, drawn again on each switch of look.
QLabel* glyphLabel(char32_t glyph, LookColor color, int size, int boxWidth = 0, QWidget* parent = nullptr);
// Gives the button the glyph in a colour of the current look, drawn again on each switch.
void setGlyphIcon(QAbstractButton* button, char32_t glyph, LookColor color, int size);
// Adds the glyph at the field's edge in a colour of the current look, drawn again on each switch.
QAction* addGlyphAction(QLineEdit* field, char32_t glyph, LookColor color, int size,
                        QLineEdit::ActionPosition position);

}  // namespace veltrix
