#include "widgets/icons.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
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

namespace {

// The system fonts draw these symbols small or as faces: drawn as outlines.
bool drawOutline(QPainter& painter, char32_t glyph, const QColor& color, qreal size) {
  QPen pen(color, std::max<qreal>(1.5, size / 12.0));
  pen.setCapStyle(Qt::RoundCap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  switch (glyph) {
    case glyphs::search:
    case glyphs::magnifier:
      painter.drawEllipse(QPointF(size * 0.42, size * 0.42), size * 0.26, size * 0.26);
      painter.drawLine(QPointF(size * 0.62, size * 0.62), QPointF(size * 0.86, size * 0.86));
      return true;
    case glyphs::user:
    case glyphs::person:
      painter.drawEllipse(QPointF(size * 0.5, size * 0.33), size * 0.18, size * 0.18);
      painter.drawArc(QRectF(size * 0.18, size * 0.58, size * 0.64, size * 0.6), 0, 180 * 16);
      return true;
    case glyphs::folder:
      painter.drawPolyline(QPolygonF({QPointF(size * 0.1, size * 0.28), QPointF(size * 0.38, size * 0.28),
                                      QPointF(size * 0.46, size * 0.38), QPointF(size * 0.9, size * 0.38),
                                      QPointF(size * 0.9, size * 0.8), QPointF(size * 0.1, size * 0.8),
                                      QPointF(size * 0.1, size * 0.28)}));
      return true;
    case glyphs::download:
      painter.drawLine(QPointF(size * 0.5, size * 0.12), QPointF(size * 0.5, size * 0.66));
      painter.drawPolyline(QPolygonF({QPointF(size * 0.3, size * 0.46), QPointF(size * 0.5, size * 0.66),
                                      QPointF(size * 0.7, size * 0.46)}));
      painter.drawLine(QPointF(size * 0.18, size * 0.86), QPointF(size * 0.82, size * 0.86));
      return true;
    case glyphs::calendar:
      painter.drawRoundedRect(QRectF(size * 0.14, size * 0.2, size * 0.72, size * 0.66), size * 0.06, size * 0.06);
      painter.drawLine(QPointF(size * 0.14, size * 0.38), QPointF(size * 0.86, size * 0.38));
      painter.drawLine(QPointF(size * 0.34, size * 0.1), QPointF(size * 0.34, size * 0.26));
      painter.drawLine(QPointF(size * 0.66, size * 0.1), QPointF(size * 0.66, size * 0.26));
      return true;
    case glyphs::error:
      painter.drawEllipse(QPointF(size * 0.5, size * 0.5), size * 0.4, size * 0.4);
      painter.drawLine(QPointF(size * 0.5, size * 0.28), QPointF(size * 0.5, size * 0.56));
      painter.drawPoint(QPointF(size * 0.5, size * 0.7));
      return true;
    case glyphs::plus:
      painter.drawLine(QPointF(size * 0.5, size * 0.2), QPointF(size * 0.5, size * 0.8));
      painter.drawLine(QPointF(size * 0.2, size * 0.5), QPointF(size * 0.8, size * 0.5));
      return true;
    case glyphs::chevronRight:
      painter.drawPolyline(QPolygonF({QPointF(size * 0.38, size * 0.22), QPointF(size * 0.64, size * 0.5),
                                      QPointF(size * 0.38, size * 0.78)}));
      return true;
    case glyphs::trash:
      painter.drawLine(QPointF(size * 0.18, size * 0.26), QPointF(size * 0.82, size * 0.26));
      painter.drawLine(QPointF(size * 0.4, size * 0.14), QPointF(size * 0.6, size * 0.14));
      painter.drawPolyline(QPolygonF({QPointF(size * 0.26, size * 0.26), QPointF(size * 0.3, size * 0.86),
                                      QPointF(size * 0.7, size * 0.86), QPointF(size * 0.74, size * 0.26)}));
      return true;
    default:
      return false;
  }
}

}  // namespace

QPixmap glyphPixmap(char32_t glyph, const QColor& color, int size) {
  const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
  QPixmap pixmap(QSize(size, size) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  if (drawOutline(painter, glyph, color, size)) {
    painter.end();
    return pixmap;
  }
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
