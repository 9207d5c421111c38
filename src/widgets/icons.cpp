/*
 * Turns glyph codes into pixmaps, icons and labels by drawing small SVG shapes in a requested
 * colour. A request goes through glyphPixmap, which looks in a shared map of earlier renderings
 * and, on a miss, has renderGlyph wrap the shape in a full SVG document and paint it at the
 * screen's pixel density. The map lives no longer than the application object, since a routine
 * registered with Qt empties it. The functions that take a LookColor draw once at the call and
 * hand watchLook a callback that asks for the colour again and replaces the picture.
 */
#include "widgets/icons.h"

#include "controllers/note_glyph_codes.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>

#include <map>
#include <tuple>

namespace veltrix {

namespace {

// The program's own icon set: line drawings on a 24 x 24 grid, stroked in
// the colour asked for, so every icon of a look matches the others.
const std::map<char32_t, const char*>& iconShapes() {
  // Each value is an SVG fragment without a colour; iconSvg adds the outer element, whose stroke
  // settings the shapes inherit. A shape can override them, as the ellipsis does with its
  // stroke-width of 3. Codes must differ: of two entries with the same code, one would be dropped
  // without an error.
  static const std::map<char32_t, const char*> shapes = {
      {glyphs::warning, R"(<path d="M12 3 L22 20 H2 Z"/><path d="M12 9 V14"/><path d="M12 17 V17.5"/>)"},
      {glyphs::ellipsis, R"(<path d="M5 12 H5.5 M12 12 H12.5 M19 12 H19.5" stroke-width="3"/>)"},
      {glyphs::divisions, R"(<rect x="9" y="3" width="6" height="5"/><rect x="3" y="16" width="6" height="5"/>)"
                          R"(<rect x="15" y="16" width="6" height="5"/><path d="M12 8 V12 M6 16 V12 H18 V16"/>)"},
      {glyphs::markets, R"(<path d="M12 22 C7 16 5 13 5 9.5 A7 7 0 0 1 19 9.5 C19 13 17 16 12 22 Z"/>)"
                        R"(<circle cx="12" cy="9.5" r="2.5"/>)"},
      {glyphs::builders, R"(<path d="M4 21 V6 L12 3 V21 M12 9 H20 V21 M2 21 H22"/>)"
                         R"(<path d="M7 9 H9 M7 13 H9 M7 17 H9 M15 13 H17 M15 17 H17"/>)"},
      {glyphs::communities, R"(<path d="M2 12 L7 7 L12 12 M3.5 10.5 V20 H10.5 V10.5"/>)"
                            R"(<path d="M12 9 L17 4 L22 9 M13.5 7.5 V20 H20.5 V7.5"/>)"},
      {glyphs::lots, R"(<path d="M3 11 L12 3 L21 11 M5 9.5 V21 H19 V9.5 M10 21 V15 H14 V21"/>)"},
      {glyphs::lotImport, R"(<path d="M12 3 V15 M7 10 L12 15 L17 10 M4 15 V20 H20 V15"/>)"},
      {glyphs::tasks, R"(<path d="M4 6 L5.5 7.5 L8 5 M4 12 L5.5 13.5 L8 11 M4 18 L5.5 19.5 L8 17"/>)"
                      R"(<path d="M11 6.5 H20 M11 12.5 H20 M11 18.5 H20"/>)"},
      {glyphs::user, R"(<circle cx="12" cy="8" r="4"/><path d="M4 21 C4 16 8 14 12 14 C16 14 20 16 20 21"/>)"},
      {glyphs::person, R"(<circle cx="12" cy="8" r="4"/><path d="M4 21 C4 16 8 14 12 14 C16 14 20 16 20 21"/>)"},
      {glyphs::teams, R"(<circle cx="9" cy="8" r="3.5"/><path d="M2 20 C2 15.5 5 13.5 9 13.5 C13 13.5 16 15.5 16 20"/>)"
                      R"(<path d="M15.5 4.8 A3.5 3.5 0 0 1 15.5 11.2 M18 14 C20.5 14.8 22 16.8 22 20"/>)"},
      {glyphs::crawlers,
       R"(<circle cx="12" cy="12" r="9"/><path d="M3 12 H21 M12 3 C9 6 9 18 12 21 C15 18 15 6 12 3"/>)"},
      {glyphs::edit, R"(<path d="M4 20 L4.8 16 L16 4.8 L19.2 8 L8 19.2 Z M14 7 L17 10"/>)"},
      {glyphs::menu, R"(<path d="M4 6 H20 M4 12 H20 M4 18 H20"/>)"},
      {glyphs::menuOpen, R"(<path d="M4 6 H15 M4 12 H13 M4 18 H15 M21 8 L17 12 L21 16"/>)"},
      {glyphs::back, R"(<path d="M20 12 H4 M10 6 L4 12 L10 18"/>)"},
      {glyphs::forward, R"(<path d="M4 12 H20 M14 6 L20 12 L14 18"/>)"},
      {glyphs::dashboard, R"(<rect x="3" y="3" width="8" height="10"/><rect x="13" y="3" width="8" height="6"/>)"
                          R"(<rect x="3" y="15" width="8" height="6"/><rect x="13" y="11" width="8" height="10"/>)"},
      {glyphs::settings, R"(<circle cx="12" cy="12" r="3.5"/><circle cx="12" cy="12" r="7.5"/>)"
                         R"(<path d="M12 2 V4.5 M12 19.5 V22 M2 12 H4.5 M19.5 12 H22 M4.9 4.9 L6.7 6.7)"
                         R"( M17.3 17.3 L19.1 19.1 M4.9 19.1 L6.7 17.3 M17.3 6.7 L19.1 4.9"/>)"},
      {glyphs::signOut, R"(<path d="M10 4 H4 V20 H10 M15 8 L19 12 L15 16 M9 12 H19"/>)"},
      {glyphs::signIn, R"(<path d="M14 4 H20 V20 H14 M9 8 L13 12 L9 16 M3 12 H13"/>)"},
      {glyphs::lightMode, R"(<circle cx="12" cy="12" r="4"/><path d="M12 2 V4 M12 20 V22 M2 12 H4 M20 12 H22)"
                          R"( M4.9 4.9 L6.3 6.3 M17.7 17.7 L19.1 19.1 M4.9 19.1 L6.3 17.7 M17.7 6.3 L19.1 4.9"/>)"},
      {glyphs::search, R"(<circle cx="10.5" cy="10.5" r="6.5"/><path d="M15.5 15.5 L21 21"/>)"},
      {glyphs::magnifier, R"(<circle cx="10.5" cy="10.5" r="6.5"/><path d="M15.5 15.5 L21 21"/>)"},
      {glyphs::close, R"(<path d="M6 6 L18 18 M18 6 L6 18"/>)"},
      {glyphs::letterX, R"(<path d="M6 6 L18 18 M18 6 L6 18"/>)"},
      {glyphs::email, R"(<rect x="3" y="5" width="18" height="14" rx="1"/><path d="M3 6 L12 13 L21 6"/>)"},
      {glyphs::key, R"(<circle cx="7.5" cy="15.5" r="4.5"/><path d="M10.7 12.3 L20 3 M16 7 L19 10 M18 5 L20.5 7.5"/>)"},
      {glyphs::check, R"(<path d="M4 12.5 L9.5 18 L20 6"/>)"},
      {glyphs::folder, R"(<path d="M3 6 H9 L11 8 H21 V19 H3 Z"/>)"},
      {glyphs::download, R"(<path d="M12 3 V15 M7 10 L12 15 L17 10 M4 20 H20"/>)"},
      {glyphs::calendar, R"(<rect x="3" y="5" width="18" height="16" rx="1"/><path d="M3 10 H21 M8 3 V7 M16 3 V7"/>)"},
      {glyphs::error, R"(<circle cx="12" cy="12" r="9"/><path d="M12 7 V13"/><path d="M12 16.5 V17"/>)"},
      {glyphs::plus, R"(<path d="M12 5 V19 M5 12 H19"/>)"},
      {glyphs::filter, R"(<path d="M3 4 H21 L14 12.5 V19 L10 21 V12.5 Z"/>)"},
      {glyphs::chevronRight, R"(<path d="M9 5 L16 12 L9 19"/>)"},
      {glyphs::chevronDown, R"(<path d="M5 9 L12 16 L19 9"/>)"},
      {glyphs::chevronUp, R"(<path d="M5 15 L12 8 L19 15"/>)"},
      {glyphs::tableColumns, R"(<rect x="3" y="4" width="18" height="16" rx="1"/><path d="M9 4 V20 M15 4 V20"/>)"},
      {glyphs::ban, R"(<circle cx="12" cy="12" r="9"/><path d="M5.6 5.6 L18.4 18.4"/>)"},
      {glyphs::at,
       R"(<circle cx="12" cy="12" r="4"/><path d="M16 8 V13.5 A2.5 2.5 0 0 0 21 13.5 V12 A9 9 0 1 0 17.5 19.5"/>)"},
      {glyphs::trash, R"(<path d="M4 6 H20 M9 6 V3 H15 V6 M6 6 L7 21 H17 L18 6 M10 10 V17 M14 10 V17"/>)"},
      {glyphs::house, R"(<path d="M3 11 L12 3 L21 11 M5 9.5 V21 H19 V9.5"/>)"},
      {glyphs::comment, R"(<path d="M4 5 H20 V16 H10 L6 20 V16 H4 Z"/>)"},
      {glyphs::image, R"(<rect x="3" y="4" width="18" height="16" rx="1"/><path d="M3 17 L9 11 L14 16 L17 13 L21 17"/>)"
                      R"(<circle cx="16" cy="8.5" r="1.5"/>)"},
      {glyphs::addPhoto, R"(<path d="M3 8 H7 L9 5 H15 L17 8 H21 V19 H3 Z"/><circle cx="12" cy="13" r="3.5"/>)"},
      {glyphs::addCircle, R"(<circle cx="12" cy="12" r="9"/><path d="M12 8 V16 M8 12 H16"/>)"},
      {glyphs::send, R"(<path d="M3 11 L21 3 L14 21 L11 13 Z M11 13 L21 3"/>)"},
      {glyphs::caretDown, R"(<path d="M7 10 L12 15 L17 10"/>)"},
      {glyphs::brokenImage,
       R"(<path d="M3 4 H21 V11 L17 14 L13 11 L9 14 L3 10 Z M3 14 L9 17 L13 14 L17 17 L21 15 V20 H3 Z"/>)"},
      {glyphs::copy, R"(<rect x="8" y="8" width="12" height="13" rx="1"/><path d="M16 8 V4 H4 V17 H8"/>)"},
      {glyphs::hourglass,
       R"(<path d="M6 3 H18 M6 21 H18 M7 3 C7 9 17 9 17 12 C17 15 7 15 7 21 M17 3 C17 9 7 9 7 12 C7 15 17 15 17 21"/>)"},
      {glyphs::upload, R"(<circle cx="12" cy="12" r="9"/><path d="M12 17 V7 M8 11 L12 7 L16 11"/>)"},
      {glyphs::circleCheck, R"(<circle cx="12" cy="12" r="9"/><path d="M8 12 L11 15 L16 9"/>)"},
      {glyphs::noPhoto, R"(<path d="M3 8 H7 L9 5 H15 L17 8 H21 V19 H3 Z M3 3 L21 21"/>)"},
      {glyphs::circleQuestion,
       R"(<circle cx="12" cy="12" r="9"/><path d="M9.5 9.5 A2.5 2.5 0 1 1 12 12 V13.5"/><path d="M12 16.5 V17"/>)"},
      {glyphs::clock, R"(<circle cx="12" cy="12" r="9"/><path d="M12 7 V12 L15.5 14"/>)"},
      {glyphs::message, R"(<path d="M4 5 H20 V16 H10 L5 20 V16 H4 Z"/>)"},
  };
  return shapes;
}

// The opacity travels in its own attribute because HexRgb leaves the alpha out: red at half
// strength becomes #ff0000 with a stroke-opacity of about 0.5. The round caps turn very short
// strokes into dots, such as the 0.5 long one in the warning sign.
QByteArray iconSvg(const char* shape, const QColor& color) {
  return QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke=")") +
         color.name(QColor::HexRgb).toLatin1() + R"(" stroke-opacity=")" + QByteArray::number(color.alphaF()) +
         R"(" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)" + shape + "</svg>";
}

QPixmap renderGlyph(char32_t glyph, const QColor& color, int size, qreal ratio) {
  // The pixmap is sized in device pixels while the painter works in logical ones: size 24 at ratio
  // 2 allocates 48 x 48 pixels, and the drawing still fills a rectangle of 24 x 24.
  QPixmap pixmap(QSize(size, size) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  // A new pixmap has undefined content, so it is cleared before anything is drawn and before the
  // early return below.
  pixmap.fill(Qt::transparent);
  const auto it = iconShapes().find(glyph);
  // A code without a drawing yields a transparent pixmap of the full size, not a null one, so a
  // layout built around it keeps its measure.
  if (it == iconShapes().end()) return pixmap;
  QSvgRenderer renderer(iconSvg(it->second, color));
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(0, 0, size, size));
  return pixmap;
}

// Pages draw the same few icons each time they are built, and rendering a
// drawing is slow: each rendering is kept, by glyph, colour, size and pixel
// ratio. The set of those in use is small; past the bound it starts afresh.
constexpr std::size_t kMostKeptIcons = 512;
using IconKey = std::tuple<char32_t, QRgb, int, qreal>;

std::map<IconKey, QPixmap>& renderedIcons() {
  static std::map<IconKey, QPixmap> rendered;
  return rendered;
}

// Pixmaps go with the application that made them, not at the program's exit.
bool gForgetRegistered = false;
// Qt calls this as the application object is destroyed and then forgets the registration.
// Resetting the flag lets glyphPixmap register again if the process creates another application.
void forgetRenderedIcons() {
  renderedIcons().clear();
  gForgetRegistered = false;
}

}  // namespace

// Asks the shape table only, so nothing is rendered or kept.
bool hasIcon(char32_t glyph) { return iconShapes().count(glyph) != 0; }

// Serves a kept rendering or makes and keeps a new one. The map has no lock, so calls belong on
// the GUI thread, where pixmaps are used anyway.
QPixmap glyphPixmap(char32_t glyph, const QColor& color, int size) {
  // The application's ratio is the highest among its screens, so one rendering is sharp on the
  // densest of them. Without an application object the ratio is 1.
  const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
  // Replaced before the key is built, so an invalid colour and opaque black share one entry.
  const QColor drawn = color.isValid() ? color : QColor(Qt::black);
  auto& rendered = renderedIcons();
  // rgba() includes the alpha, so two colours that differ only in opacity are kept apart.
  const IconKey key{glyph, drawn.rgba(), size, ratio};
  if (const auto it = rendered.find(key); it != rendered.end()) return it->second;
  // Emptied before the new entry goes in, so the map holds at most kMostKeptIcons. Pixmaps handed
  // out earlier stay valid, as QPixmap copies share their data by reference count.
  if (rendered.size() >= kMostKeptIcons) rendered.clear();
  // Registers once per application, however often the map is emptied for being full; a second
  // registration would only run the routine twice.
  if (!gForgetRegistered) {
    qAddPostRoutine(forgetRenderedIcons);
    gForgetRegistered = true;
  }
  // The lookup above missed, so emplace inserts. Blank pixmaps for unknown codes are kept as well.
  return rendered.emplace(key, renderGlyph(glyph, drawn, size, ratio)).first->second;
}

// The icon holds this single pixmap. Qt scales it down for smaller requests but does not enlarge
// it, so the size passed should be the largest one shown.
QIcon glyphIcon(char32_t glyph, const QColor& color, int size) { return QIcon(glyphPixmap(glyph, color, size)); }

QLabel* glyphLabel(char32_t glyph, const QColor& color, int size, int boxWidth, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(glyphPixmap(glyph, color, size));
  label->setAlignment(Qt::AlignCenter);
  // Both sides are fixed, so a layout cannot stretch the label, and a column of icons with the
  // same boxWidth lines up whatever their glyph size.
  label->setFixedSize(boxWidth > 0 ? boxWidth : size, size);
  return label;
}

QLabel* glyphLabel(char32_t glyph, LookColor color, int size, int boxWidth, QWidget* parent) {
  QLabel* label = glyphLabel(glyph, color(), size, boxWidth, parent);
  // The callback keeps the LookColor and not the colour it gave, because calling it again is what
  // brings the new look's colour. It also holds the bare label pointer, so it must not run once
  // the label is gone.
  watchLook(label, [label, glyph, color, size] { label->setPixmap(glyphPixmap(glyph, color(), size)); });
  return label;
}

void setGlyphIcon(QAbstractButton* button, char32_t glyph, LookColor color, int size) {
  button->setIcon(glyphIcon(glyph, color(), size));
  // Setting the icon again replaces the previous one. Each call adds another watcher, so a button
  // given a second glyph this way still has the first callback registered.
  watchLook(button, [button, glyph, color, size] { button->setIcon(glyphIcon(glyph, color(), size)); });
}

// The field's accessible name is copied once, during this call. It has to be set on the field
// beforehand, as a later change does not reach the action.
QAction* addGlyphAction(QLineEdit* field, char32_t glyph, LookColor color, int size,
                        QLineEdit::ActionPosition position) {
  QAction* action = field->addAction(glyphIcon(glyph, color(), size), position);
  // Its button is read out by the field's name.
  action->setText(field->accessibleName());
  // The watch is tied to the field, but the action can be deleted earlier. The guarded pointer
  // then turns null and the callback does nothing.
  QPointer<QAction> guard(action);
  watchLook(field, [guard, glyph, color, size] {
    if (guard) guard->setIcon(glyphIcon(glyph, color(), size));
  });
  return action;
}

}  // namespace veltrix
