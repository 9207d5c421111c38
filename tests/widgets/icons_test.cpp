// The icon set draws every glyph the program names, in the colour asked for.

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

#include "widgets/icons.h"

namespace veltrix {
namespace {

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
    ASSERT_TRUE(hasIcon(glyph)) << std::hex << static_cast<unsigned>(glyph);
    const QImage image = glyphPixmap(glyph, colour, 24).toImage();
    int inked = 0;
    bool onlyTheColour = true;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        if (pixel.alpha() < 250) continue;
        ++inked;
        onlyTheColour = onlyTheColour && std::abs(pixel.red() - colour.red()) <= 2 &&
                        std::abs(pixel.green() - colour.green()) <= 2 && std::abs(pixel.blue() - colour.blue()) <= 2;
      }
    }
    EXPECT_GT(inked, 10) << std::hex << static_cast<unsigned>(glyph);
    EXPECT_TRUE(onlyTheColour) << std::hex << static_cast<unsigned>(glyph);
  }
  EXPECT_FALSE(hasIcon(0x41));
}

}  // namespace
}  // namespace veltrix
