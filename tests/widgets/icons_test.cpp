// The icon set draws every glyph the program names, in the colour asked for.

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

#include "widgets/icons.h"

namespace veltrix {
namespace {

// Checks glyph drawing through the pixels that come out and through the identity of the pixmaps
// returned. The first test renders each listed glyph to an image and scans it for nearly opaque
// pixels, which must exist and match the requested colour. The second holds one pixmap as a
// reference and compares later requests with it.
TEST(IconSet, DrawsEveryNamedGlyphInTheAskedColour) {
  const char32_t all[] = {
      glyphs::warning,     glyphs::ellipsis, glyphs::divisions,    glyphs::markets,   glyphs::builders,
      glyphs::communities, glyphs::lots,     glyphs::lotImport,    glyphs::tasks,     glyphs::user,
      glyphs::teams,       glyphs::crawlers, glyphs::edit,         glyphs::menu,      glyphs::menuOpen,
      glyphs::back,        glyphs::forward,  glyphs::dashboard,    glyphs::settings,  glyphs::signOut,
      glyphs::lightMode,   glyphs::search,   glyphs::close,        glyphs::email,     glyphs::person,
      glyphs::key,         glyphs::check,    glyphs::signIn,       glyphs::magnifier, glyphs::letterX,
      glyphs::at,          glyphs::trash,    glyphs::tableColumns, glyphs::ban};
  const QColor colour = QColor::fromRgb(0x12, 0x9A, 0x34);
  for (char32_t glyph : all) {
    // The assertion ends the whole test at the first unknown glyph, whereas the checks after the
    // scan let the loop go on.
    ASSERT_TRUE(hasIcon(glyph)) << std::hex << static_cast<unsigned>(glyph);
    const QImage image = glyphPixmap(glyph, colour, 24).toImage();
    int inked = 0;
    bool onlyTheColour = true;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        // Soft edge pixels are skipped because premultiplied storage rounds their colour: red 18
        // at alpha 10 is stored as 1 and reads back as about 25, outside the tolerance of 2.
        if (pixel.alpha() < 250) continue;
        ++inked;
        onlyTheColour = onlyTheColour && std::abs(pixel.red() - colour.red()) <= 2 &&
                        std::abs(pixel.green() - colour.green()) <= 2 && std::abs(pixel.blue() - colour.blue()) <= 2;
      }
    }
    // A blank image would leave onlyTheColour true, so this count is what gives the colour check
    // meaning.
    EXPECT_GT(inked, 10) << std::hex << static_cast<unsigned>(glyph);
    EXPECT_TRUE(onlyTheColour) << std::hex << static_cast<unsigned>(glyph);
  }
  EXPECT_FALSE(hasIcon(0x41));
}

// Pages ask for the same icons each time they are built: a drawing asked for
// again is the one already rendered, and a different colour or size is drawn anew.
TEST(IconSet, KeepsEachRenderingForTheSameGlyphColourAndSize) {
  const QColor green = QColor::fromRgb(0x12, 0x9A, 0x34);
  const QPixmap first = glyphPixmap(glyphs::filter, green, 24);
  struct Case {
    const char* what;
    char32_t glyph;
    QColor colour;
    int size;
    bool same;
  };
  const Case cases[] = {
      {"the same again", glyphs::filter, green, 24, true},
      {"the same colour made anew", glyphs::filter, QColor(0x12, 0x9A, 0x34), 24, true},
      {"another colour", glyphs::filter, QColor::fromRgb(0x9A, 0x12, 0x34), 24, false},
      {"the colour half transparent", glyphs::filter, QColor::fromRgb(0x12, 0x9A, 0x34, 0x80), 24, false},
      {"another size", glyphs::filter, green, 18, false},
      {"another glyph", glyphs::search, green, 24, false},
  };
  for (const Case& c : cases) {
    const QPixmap again = glyphPixmap(c.glyph, c.colour, c.size);
    // Copies of a QPixmap share a cacheKey, while a separate rendering gets its own even when its
    // pixels are equal.
    EXPECT_EQ(again.cacheKey() == first.cacheKey(), c.same) << c.what;
    // A new key alone would not show that the changed argument was used, so the pixels must differ
    // too.
    if (!c.same) EXPECT_NE(again.toImage(), first.toImage()) << c.what;
  }
}

}  // namespace
}  // namespace veltrix
