#include "widgets/icons.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>

#include <map>

namespace veltrix {

QString glyphText(char32_t glyph) {
  static const std::map<char32_t, char32_t> symbols = {
      {glyphs::warning, 0x26A0},   {glyphs::ellipsis, 0x2026},  {glyphs::divisions, 0x25A4},
      {glyphs::markets, 0x2691},   {glyphs::builders, 0x2302},  {glyphs::communities, 0x25CE},
      {glyphs::lots, 0x25A6},      {glyphs::lotImport, 0x21E9}, {glyphs::tasks, 0x2611},
      {glyphs::user, 0x263A},      {glyphs::teams, 0x2687},     {glyphs::crawlers, 0x2638},
      {glyphs::edit, 0x270E},      {glyphs::menu, 0x2630},      {glyphs::menuOpen, 0x21E4},
      {glyphs::back, 0x2190},      {glyphs::forward, 0x2192},   {glyphs::dashboard, 0x25A3},
      {glyphs::settings, 0x2699},  {glyphs::signOut, 0x21E5},   {glyphs::lightMode, 0x2600},
      {glyphs::search, 0x2315},    {glyphs::close, 0x2715},     {glyphs::email, 0x2709},
      {glyphs::person, 0x263A},    {glyphs::key, 0x26BF},       {glyphs::check, 0x2714},
      {glyphs::signIn, 0x21E8},    {glyphs::magnifier, 0x2315},
  };
  const auto it = symbols.find(glyph);
  const char32_t code = it == symbols.end() ? glyph : it->second;
  return QString::fromUcs4(&code, 1);
}

QPixmap glyphPixmap(char32_t glyph, const QColor& color, int size) {
  const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
  QPixmap pixmap(QSize(size, size) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(size);
  painter.setFont(font);
  painter.setPen(color);
  painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyphText(glyph));
  return pixmap;
}

QIcon glyphIcon(char32_t glyph, const QColor& color, int size) {
  QIcon icon(glyphPixmap(glyph, color, size));
  return icon;
}

QLabel* glyphLabel(char32_t glyph, const QColor& color, int size, int boxWidth, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(glyphPixmap(glyph, color, size));
  label->setAlignment(Qt::AlignCenter);
  label->setFixedSize(boxWidth > 0 ? boxWidth : size, size);
  return label;
}

}  // namespace veltrix
