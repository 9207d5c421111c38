/*
 * Paints lot-grid cells, edit marks and status dots with a plain QPainter, so the grid and the
 * lot's page can draw a column alike. paintColumnCell chooses by the column's kind, and the stage
 * and trade painters then choose icon, colours and date by status. Icons, check boxes and the
 * notes bubble go through a cache of pixmaps, and the label and date texts through caches tied to
 * their fonts. These caches are static and unguarded, so the painting has to stay on one thread.
 */
#include "modules/lotgrid/cell_painter.h"

#include "widgets/not_sent_bar.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStaticText>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <optional>

#include "helpers/helpers.h"
#include "widgets/colors.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

// The values double as shape numbers in the pixmap cache, so they must stay below kCheckBoxShape.
enum class StatusIcon { ellipsis, circle, circleCheck, hourglass, timelapse, fist, none };

constexpr int kCheckBoxSize = 18;
constexpr int kLabelPixels = 11;
constexpr int kDatePixels = 13;

// Draws around the centre of the rectangle with half its width as radius; only the hourglass also
// follows the height. The painter's state is put back at the end.
void drawIcon(QPainter& p, StatusIcon icon, const QRectF& r, const QColor& color, bool outlined) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c = r.center();
  const double radius = r.width() / 2.0;
  switch (icon) {
    case StatusIcon::ellipsis:
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      // Three dots, at 0.7 of the radius to the left, in the middle and to the right. A width of
      // 18 gives a radius of 9, so the dots lie 6.3 apart and are 1.62 in radius.
      for (int i = -1; i <= 1; ++i)
        p.drawEllipse(QPointF(c.x() + i * radius * 0.7, c.y()), radius * 0.18, radius * 0.18);
      break;
    case StatusIcon::circle:
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawEllipse(c, radius, radius);
      break;
    case StatusIcon::circleCheck: {
      QPainterPath check;
      check.moveTo(c.x() - radius * 0.45, c.y());
      check.lineTo(c.x() - radius * 0.1, c.y() + radius * 0.35);
      check.lineTo(c.x() + radius * 0.5, c.y() - radius * 0.35);
      // Outlined is a ring and a check in the icon's colour; otherwise a filled disc carries a
      // check that is always white.
      if (outlined) {
        p.setPen(QPen(color, 1.8));
        p.setBrush(Qt::NoBrush);
        // The radius is one less than the rectangle allows, so the stroke, which reaches 0.9
        // beyond the circle, stays inside it.
        p.drawEllipse(c, radius - 1, radius - 1);
        p.drawPath(check);
      } else {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(c, radius, radius);
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(check);
      }
      break;
    }
    case StatusIcon::hourglass: {
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      QPolygonF glass;
      // The centre appears twice in the outline, which makes two triangles that meet at their
      // tips.
      glass << QPointF(c.x() - radius * 0.6, r.top() + 2) << QPointF(c.x() + radius * 0.6, r.top() + 2)
            << QPointF(c.x(), c.y()) << QPointF(c.x() + radius * 0.6, r.bottom() - 2)
            << QPointF(c.x() - radius * 0.6, r.bottom() - 2) << QPointF(c.x(), c.y());
      p.drawPolygon(glass);
      break;
    }
    case StatusIcon::timelapse:
      p.setPen(QPen(color, 2));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(c, radius - 1, radius - 1);
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      // Angles are in sixteenths of a degree, counted anticlockwise from three o'clock. The pie
      // starts at twelve and sweeps back by 90 degrees, which fills the upper right quarter.
      p.drawPie(QRectF(c.x() - radius * 0.6, c.y() - radius * 0.6, radius * 1.2, radius * 1.2), 90 * 16, -90 * 16);
      break;
    case StatusIcon::fist:
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawRoundedRect(QRectF(c.x() - radius * 0.7, c.y() - radius * 0.5, radius * 1.4, radius * 1.1), 3, 3);
      p.drawRect(QRectF(c.x() - radius * 0.4, c.y() + radius * 0.5, radius * 0.8, radius * 0.45));
      break;
    case StatusIcon::none:
      break;
  }
  p.restore();
}

// Every cell of a frame draws the same few icons, texts and dates again: each
// is worked out once (the icons drawn into pixmaps, the texts laid out, the
// dates formatted) and kept. The caches belong to the UI thread; a cache
// that grows past its bound starts again.
template <typename Key, typename Value>
class BoundedCache {
 public:
  explicit BoundedCache(qsizetype bound) : bound_(bound) {}
  // Calls make only for a missing key. The reference returned points into the hash and may be
  // invalid after the next get on the same cache, so it has to be used before that.
  template <typename Make>
  const Value& get(const Key& key, Make make) {
    auto it = values_.constFind(key);
    if (it != values_.constEnd()) return *it;
    // Everything goes at once instead of the oldest entries: with a bound of 512, the 513th
    // different key leaves a cache of one entry.
    if (values_.size() >= bound_) values_.clear();
    return *values_.insert(key, make());
  }

 private:
  qsizetype bound_;
  QHash<Key, Value> values_;
};

constexpr qsizetype kIconCacheBound = 512;
constexpr qsizetype kTextCacheBound = 4096;
// Pixmap offsets below a pixel, in steps of a quarter: icons are centred on half pixels.
constexpr int kSubPixelSteps = 4;

// What a cached shape looks like: which shape, its colours and variant, its
// size, where it falls within a pixel, and the device's pixel ratio.
struct ShapeKey {
  int shape = 0;
  // A shape with fewer than three colours leaves the rest at 0.
  QRgb colors[3] = {};
  bool variant = false;
  int width = 0;
  int height = 0;
  int offsetX = 0;
  int offsetY = 0;
  int ratio = 1;
  // Whatever changes the look of a shape has to be compared here, or one look would be shown from
  // the pixmap of another. A field added here belongs in qHash too, so that keys differing only in
  // it do not all collide.
  bool operator==(const ShapeKey& other) const {
    return shape == other.shape && std::equal(std::begin(colors), std::end(colors), std::begin(other.colors)) &&
           variant == other.variant && width == other.width && height == other.height && offsetX == other.offsetX &&
           offsetY == other.offsetY && ratio == other.ratio;
  }
};

size_t qHash(const ShapeKey& key, size_t seed = 0) {
  return qHashMulti(seed, key.shape, key.colors[0], key.colors[1], key.colors[2], key.variant, key.width, key.height,
                    key.offsetX, key.offsetY, key.ratio);
}

// A small antialiased shape, drawn once into a pixmap and then copied: `key`
// names the shape and its colours, `draw` draws it into the rectangle given.
// A painter that scales, or a size or ratio not whole, draws it directly.
void paintCachedShape(QPainter& p, const QRectF& r, ShapeKey key,
                      const std::function<void(QPainter&, const QRectF&)>& draw) {
  const QTransform& transform = p.transform();
  // Only a shift by whole pixels is accepted. Under a scale, a rotation or a fractional shift the
  // copied pixmap would be resampled and blurred.
  const bool plain = transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx()) &&
                     transform.dy() == std::floor(transform.dy());
  const qreal ratio = p.device() ? p.device()->devicePixelRatio() : 1.0;
  // A ratio such as 1.25 has no whole number of device pixels for each unit, so the shape is drawn
  // directly.
  if (!plain || ratio != std::floor(ratio) || r.width() != std::floor(r.width()) ||
      r.height() != std::floor(r.height())) {
    draw(p, r);
    return;
  }
  // The position is split into a whole pixel and the rest, so equal cells in different places
  // share one pixmap. For a left edge of 10.5 the origin is 10 and offsetX is 2. The shape is
  // drawn at 1 + 2 / 4 = 1.5 in the pixmap, which is copied to 9, and so lands at 10.5 again.
  const QPoint origin(int(std::floor(r.left())), int(std::floor(r.top())));
  const QPointF offset = r.topLeft() - QPointF(origin);
  key.width = int(r.width());
  key.height = int(r.height());
  key.offsetX = int(std::lround(offset.x() * kSubPixelSteps));
  key.offsetY = int(std::lround(offset.y() * kSubPixelSteps));
  key.ratio = int(ratio);
  static BoundedCache<ShapeKey, QPixmap> shapes(kIconCacheBound);
  const QPixmap& pixmap = shapes.get(key, [&] {
    // A pixel of room around the shape for its antialiased edge and pen.
    QPixmap drawn(QSize(key.width + 2, key.height + 2) * key.ratio);
    // With the ratio set, the painter works in the same units as the caller's: an 18 by 18 icon at
    // ratio 2 gets 40 by 40 device pixels but is still drawn as 18 within 20.
    drawn.setDevicePixelRatio(key.ratio);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    const QPointF at(1 + double(key.offsetX) / kSubPixelSteps, 1 + double(key.offsetY) / kSubPixelSteps);
    draw(painter, QRectF(at, r.size()));
    return drawn;
  });
  // One pixel back in both directions, to make up for the margin inside the pixmap.
  p.drawPixmap(origin - QPoint(1, 1), pixmap);
}

// The shapes of the cache; the status icons come first, by their own numbers.
constexpr int kCheckBoxShape = 100;
// Each kind of shape needs a number of its own, because the drawing function is not part of the
// key: two shapes with one number could show each other's pixmap.
constexpr int kNotesBubbleShape = 101;

void paintIcon(QPainter& p, StatusIcon icon, const QRectF& r, const QColor& color, bool outlined) {
  // The key has to name every value that drawIcon uses apart from the rectangle, which
  // paintCachedShape adds itself.
  ShapeKey key;
  key.shape = int(icon);
  key.colors[0] = color.rgba();
  key.variant = outlined;
  paintCachedShape(p, r, key,
                   [&](QPainter& painter, const QRectF& at) { drawIcon(painter, icon, at, color, outlined); });
}

// A text laid out once in a font, with its width.
struct LaidOutText {
  QStaticText text;
  int width = 0;
};

// The fonts of a cell's label and date, derived from the view's font.
struct CellFonts {
  // The metrics below are initialised from these two fonts, so the fonts have to be declared
  // before them.
  QFont label;
  QFont date;
  QFontMetrics labelMetrics{label};
  QFontMetrics dateMetrics{date};
  // Laid-out texts in each, by text.
  BoundedCache<QString, LaidOutText> labelTexts{kTextCacheBound};
  BoundedCache<QString, LaidOutText> dateTexts{kTextCacheBound};
};

// Both fonts keep the family of the base and differ in size and weight. Fresh fonts bring empty
// text caches with them.
CellFonts makeCellFonts(const QFont& base, bool italic) {
  QFont label = base;
  label.setPixelSize(kLabelPixels);
  label.setBold(true);
  label.setItalic(italic);
  QFont date = base;
  date.setPixelSize(kDatePixels);
  date.setItalic(italic);
  return CellFonts{label, date};
}

// Keeps the fonts for one base font at a time, upright in slot 0 and italic in slot 1. Another
// base drops both together with their laid-out texts, so a reference from an earlier call is then
// no longer valid. Painting in turn with two bases would build everything anew each time.
CellFonts& cellFonts(const QFont& base, bool italic) {
  static QFont shownBase;
  static std::optional<CellFonts> fonts[2];
  if (!(base == shownBase)) {
    shownBase = base;
    fonts[0].reset();
    fonts[1].reset();
  }
  auto& slot = fonts[italic ? 1 : 0];
  if (!slot) slot.emplace(makeCellFonts(base, italic));
  return *slot;
}

// The key is the text alone, so a cache may only ever be used with the one font it belongs to.
const LaidOutText& laidOut(BoundedCache<QString, LaidOutText>& cache, const QString& text, const QFont& font,
                           const QFontMetrics& metrics) {
  return cache.get(text, [&] {
    LaidOutText laid{QStaticText(text), metrics.horizontalAdvance(text)};
    // As plain text, a label with angle brackets is shown as written and not read as markup.
    laid.text.setTextFormat(Qt::PlainText);
    // Does the layout now, so that drawing with the same font and no scaling can reuse it.
    laid.text.prepare(QTransform(), font);
    return laid;
  });
}

// The shown form of a date, formatted once.
const QString& localDateText(const Timestamp& date) {
  // The key is the full time in microseconds, so two times on the same day are formatted
  // separately.
  static BoundedCache<std::int64_t, QString> texts(kTextCacheBound);
  return texts.get(date.microsecondsSinceEpoch(), [&] { return getLocalDateString(date); });
}

// Today's, shown where a status has no date yet, formatted again once a minute.
const QString& todayText() {
  constexpr std::int64_t kMinute = 60'000'000;
  // No present time gives minute -1, so the first call always formats the text.
  static std::int64_t minute = -1;
  static QString text;
  const Timestamp now = utcNow();
  // Whole minutes since the epoch are compared, so the many cells of a frame share one text, and a
  // new day appears at the first paint in a later minute. The static text is overwritten then, so
  // the reference should not be kept.
  if (now.microsecondsSinceEpoch() / kMinute != minute) {
    minute = now.microsecondsSinceEpoch() / kMinute;
    text = getLocalDateString(now);
  }
  return text;
}

bool isLotComplete(const db::LotGridRow& row) { return row.jobSiteCompletedAt.has_value(); }

// The label and date text colour: disabled for "..." or a completed lot.
QColor textColor(const db::LotGridRow& row, const StatusChoice& style, const QColor& given) {
  // A blank status or a completed lot overrides whatever colour the caller chose.
  if (style.isBlank() || isLotComplete(row)) return GlobalTheme::theme().disabledColor;
  return given;
}

// Paints an icon with the label above the date to its right, centred in the cell as one block. A
// completed lot turns the texts italic and the icon and texts to the disabled colour. A missing
// date is replaced by today's.
void paintAttributes(QPainter& p, const QRect& rect, const db::LotGridRow& row, const StatusChoice& style,
                     std::optional<Timestamp> date, StatusIcon icon, bool outlined, const QColor& color,
                     const QColor& dateColor, int iconSize, bool wide) {
  const ThemeData& theme = GlobalTheme::theme();
  const int gap = wide ? 8 : 6;
  CellFonts& fonts = cellFonts(p.font(), isLotComplete(row));
  const QString& dateText = date ? localDateText(*date) : todayText();
  const LaidOutText& label = laidOut(fonts.labelTexts, style.label, fonts.label, fonts.labelMetrics);
  // The label and the date come from two different caches, so this lookup cannot invalidate the
  // label's reference.
  const LaidOutText& shownDate = laidOut(fonts.dateTexts, dateText, fonts.date, fonts.dateMetrics);
  const int textWidth = std::max(label.width, shownDate.width);
  const int total = iconSize + gap + textWidth;
  // An icon of 18, a gap of 8 and a text of 70 make 96, which starts 12 into a cell 120 wide. A
  // block wider than the cell starts at its left edge and runs over the right one.
  const int left = rect.left() + std::max(0, (rect.width() - total) / 2);
  // The added half moves the centre from the edge of the middle pixel to its middle. An icon size
  // of 18 therefore falls on half pixels, while 21 falls on whole ones, and the cache has to tell
  // these apart.
  const QRectF iconRect(left, rect.center().y() - iconSize / 2.0 + 0.5, iconSize, iconSize);
  paintIcon(p, icon, iconRect, isLotComplete(row) ? theme.disabledColor : color, outlined);
  const int textLeft = left + iconSize + gap;
  const int lineGap = 5;
  const int labelHeight = fonts.labelMetrics.ascent();
  const int dateHeight = fonts.dateMetrics.ascent();
  // The block's height counts only the two ascents and the gap between them, so descenders hang
  // below it.
  const int top = rect.center().y() - (labelHeight + lineGap + dateHeight) / 2;
  p.save();
  // Laid-out texts are placed by their top: the baseline is an ascent below it.
  p.setFont(fonts.label);
  p.setPen(textColor(row, style, color));
  p.drawStaticText(QPointF(textLeft, top + labelHeight - fonts.labelMetrics.ascent()), label.text);
  p.setFont(fonts.date);
  p.setPen(textColor(row, style, dateColor));
  p.drawStaticText(QPointF(textLeft, top + labelHeight + lineGap + dateHeight - fonts.dateMetrics.ascent()),
                   shownDate.text);
  p.restore();
}

// Takes the painter's font at the label size and does not go through the text caches.
void paintCentredText(QPainter& p, const QRect& rect, const QString& text, const QColor& color, bool bold) {
  p.save();
  QFont font = p.font();
  font.setPixelSize(kLabelPixels);
  font.setBold(bold);
  p.setFont(font);
  p.setPen(color);
  p.drawText(rect, Qt::AlignCenter, text);
  p.restore();
}

void drawCheckBox(QPainter& p, const QRectF& box, bool checked, const QColor& fill, const QColor& tickColor,
                  const QColor& border) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  if (checked) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, 2, 2);
    p.setPen(QPen(tickColor, 2));
    QPainterPath tick;
    // The tick is placed by fixed distances from the edges and fits the box size of 18; another
    // size would need other distances.
    tick.moveTo(box.left() + 4, box.center().y());
    tick.lineTo(box.left() + 7.5, box.bottom() - 4.5);
    tick.lineTo(box.right() - 3.5, box.top() + 4.5);
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
  } else {
    p.setPen(QPen(border, 2));
    p.setBrush(Qt::NoBrush);
    // The border is drawn one pixel further in, so that its pen of 2 stays within the box and both
    // states take the same room.
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 2, 2);
  }
  p.restore();
}

void paintCheckBox(QPainter& p, const QRect& rect, bool checked) {
  const ThemeData& theme = GlobalTheme::theme();
  const QRectF box(rect.center().x() - kCheckBoxSize / 2.0 + 0.5, rect.center().y() - kCheckBoxSize / 2.0 + 0.5,
                   kCheckBoxSize, kCheckBoxSize);
  const QColor fill = theme.primaryColor;
  // A theme need not set every colour: an invalid tick colour falls back to white and an invalid
  // text colour to the icon colour.
  const QColor tick = theme.colorScheme.onPrimary.isValid() ? theme.colorScheme.onPrimary : QColor(Qt::white);
  const QColor border = theme.bodyTextColor.isValid() ? theme.bodyTextColor : theme.iconColor;
  ShapeKey key;
  key.shape = kCheckBoxShape;
  key.colors[0] = fill.rgba();
  key.colors[1] = tick.rgba();
  key.colors[2] = border.rgba();
  // All three colours and the state are in the key, so a change of theme gives new pixmaps rather
  // than old colours.
  key.variant = checked;
  paintCachedShape(p, box, key, [&](QPainter& painter, const QRectF& at) {
    drawCheckBox(painter, at, checked, fill, tick, border);
  });
}

// Code 0 gives three grey dots without a text, code 1 the filled check, and any other code a disc
// in the colour of its style. For all codes but 0 the column must have a field, which is used
// without a test.
void paintStage(QPainter& p, const QRect& rect, const ColumnDefinition& column, const db::LotGridRow& row, bool wide) {
  const StatusChoice& style = column.shownStyle(row);
  const int code = column.shownCode(row);
  if (code == 0) {
    paintIcon(p, StatusIcon::ellipsis, QRectF(rect.center().x() - 9, rect.center().y() - 9, 18, 18),
              GlobalTheme::theme().disabledColor, false);
    return;
  }
  if (code == 1) {
    // A completed stage shows its completion date, while the other codes below show the date
    // stored with the status.
    paintAttributes(p, rect, row, style, column.field->completedAt(row), StatusIcon::circleCheck, false,
                    GlobalTheme::completedInstallStatusColorPrimary, GlobalTheme::completedStageStatusColorPrimary, 18,
                    wide);
    return;
  }
  // A fully transparent style colour would leave the disc and label invisible, so black takes its
  // place.
  const QColor color = style.color.alpha() == 0 ? withOpacity(material::black(), 0.9) : withOpacity(style.color, 0.9);
  paintAttributes(p, rect, row, style, column.field->storedDate(row), StatusIcon::circle, false, color,
                  GlobalTheme::completedStageStatusColorPrimary, 18, wide);
}

// The look is chosen by the label's text, not by a code. A label renamed in the column's styles
// therefore falls through to the last branch and appears as plain text without icon or date.
void paintTrade(QPainter& p, const QRect& rect, const ColumnDefinition& column, const db::LotGridRow& row, bool wide) {
  const StatusChoice& style = column.shownStyle(row);
  const auto date = column.field->storedDate(row);
  const QString& label = style.label;
  if (style.isBlank()) {
    // The rectangle is taller than the one for a stage, but its centre and width are the same, so
    // the dots look alike in both.
    paintIcon(p, StatusIcon::ellipsis, QRectF(rect.center().x() - 9, rect.center().y() - 11, 18, 22),
              GlobalTheme::theme().disabledColor, false);
  } else if (label == QLatin1String("Complete")) {
    // A finished trade gets the outlined check, which sets it apart from the filled one of a
    // finished stage.
    paintAttributes(p, rect, row, style, date, StatusIcon::circleCheck, true,
                    GlobalTheme::completedInstallStatusColorPrimary, GlobalTheme::completedStatusColorSecondary, 18,
                    wide);
  } else if (label == QLatin1String("Ready")) {
    paintAttributes(p, rect, row, style, date, StatusIcon::hourglass, false, GlobalTheme::readyStatusColorPrimary,
                    GlobalTheme::readyStatusColorSecondary, 22, wide);
  } else if (label == QLatin1String("Started")) {
    paintAttributes(p, rect, row, style, date, StatusIcon::timelapse, false, GlobalTheme::startedStatusColorPrimary,
                    GlobalTheme::startedStatusColorSecondary, 21, wide);
  } else if (label == QLatin1String("Punch")) {
    paintAttributes(p, rect, row, style, date, StatusIcon::fist, false, GlobalTheme::punchStatusColorPrimary,
                    GlobalTheme::punchStatusColorSecondary, 20, wide);
  } else if (label == QLatin1String("N/A")) {
    paintCentredText(p, rect, label, textColor(row, style, GlobalTheme::notApplicableStatusColorPrimary), true);
  } else {
    paintCentredText(p, rect, label, GlobalTheme::theme().bodyTextColor, false);
  }
}

}  // namespace

void paintPendingMark(QPainter& painter, const QRect& rect) {
  paintCornerMark(painter, rect, kPendingMarkColor, kPendingMarkSize);
}

void paintEditMark(QPainter& painter, const QRect& rect, const ColumnDefinition& column, const db::LotGridRow& row) {
  // A refused edit hides the mark of a waiting one, so a cell carries at most one mark.
  if (column.isNotSent(row)) paintNotSentMark(painter, rect);
  else if (column.isPending(row)) paintPendingMark(painter, rect);
}

// Paints the chip at the right end of the area and returns what is left of it, less a gap, for the
// caller's own text.
QRect paintNotSentChip(QPainter& painter, const QRect& area) {
  constexpr int kChipPixels = 11;
  constexpr int kChipHeight = 20;
  constexpr int kChipPadding = 6;
  constexpr int kChipGap = 8;
  painter.save();
  QFont font = painter.font();
  font.setPixelSize(kChipPixels);
  font.setWeight(QFont::Bold);
  painter.setFont(font);
  const QString text = QString::fromLatin1(kNotSentChipText);
  const int width = QFontMetrics(font).horizontalAdvance(text) + 2 * kChipPadding;
  // QRect::right() is the last pixel inside, hence the added 1. In an area 200 wide from 0, a chip
  // of 60 covers 140 to 199, and the area returned is 200 - 68 = 132 wide.
  const QRect chip(area.right() - width + 1, area.center().y() - kChipHeight / 2, width, kChipHeight);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kNotSentMarkColor);
  painter.drawRoundedRect(chip, 4, 4);
  painter.setPen(Qt::white);
  painter.drawText(chip, Qt::AlignCenter, text);
  painter.restore();
  return area.adjusted(0, 0, -(width + kChipGap), 0);
}

void paintNotesBubble(QPainter& painter, const QRect& button, const QColor& color) {
  const QRectF bubble(button.center().x() - 9, button.center().y() - 8, 18, 14);
  // The tail hangs below the bubble.
  const QRectF shape = bubble.adjusted(0, 0, 0, 5);
  ShapeKey key;
  key.shape = kNotesBubbleShape;
  key.colors[0] = color.rgba();
  paintCachedShape(painter, shape, key, [&](QPainter& p, const QRectF& at) {
    // The body is placed from the rectangle handed in and not from the bubble, because the drawing
    // usually goes into a pixmap with coordinates of its own.
    const QRectF body(at.topLeft(), bubble.size());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRect(body);
    p.drawPolygon(
        QPolygonF{body.bottomLeft(), QPointF(body.left() + 6, body.bottom()), QPointF(body.left(), body.bottom() + 5)});
    p.restore();
  });
}

// For a cell whose last pixel is 199, the square runs from 161 to 190. The date's text in
// paintColumnCell ends 40 before the right edge, so it stays clear of the square; a change here
// has to keep to that.
QRect lotCompleteClearRect(const QRect& cell) { return QRect(cell.right() - 38, cell.center().y() - 15, 30, 30); }

// The painters for each kind put the painter's state back, and the edit mark comes last so that it
// lies on top of the value.
void paintColumnCell(QPainter& painter, const QRect& rect, const ColumnDefinition& column, const db::LotGridRow& row,
                     bool wideWindow) {
  switch (column.kind) {
    case ColumnKind::stage:
      paintStage(painter, rect, column, row, wideWindow);
      break;
    case ColumnKind::trade:
      paintTrade(painter, rect, column, row, wideWindow);
      break;
    case ColumnKind::hvac:
      paintCheckBox(painter, rect, column.shownFlag(row));
      break;
    case ColumnKind::orderEntry:
      paintCheckBox(painter, rect, column.shownDate(row).has_value());
      break;
    case ColumnKind::lotComplete: {
      const auto date = column.shownDate(row);
      if (!date) {
        paintCheckBox(painter, rect, false);
        break;
      }
      painter.save();
      QFont font = painter.font();
      font.setPixelSize(kDatePixels);
      painter.setFont(font);
      painter.setPen(GlobalTheme::theme().bodyTextColor);
      painter.drawText(rect.adjusted(8, 0, -40, 0), Qt::AlignVCenter | Qt::AlignLeft, getLocalDateString(*date));
      // The cross takes the middle 12 by 12 of the 30 by 30 square, which leaves room around it
      // for a click or a touch.
      const QRectF x = QRectF(lotCompleteClearRect(rect)).adjusted(9, 9, -9, -9);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(GlobalTheme::theme().disabledColor, 2));
      painter.drawLine(x.topLeft(), x.bottomRight());
      painter.drawLine(x.topRight(), x.bottomLeft());
      painter.restore();
      break;
    }
    // Nothing is painted for an identifier here apart from the edit mark below.
    case ColumnKind::identifier:
      break;
  }
  paintEditMark(painter, rect, column, row);
}

void paintStatusDot(QPainter& painter, const QRectF& rect, const StatusChoice& choice) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (choice.isBlank()) {
    painter.setPen(QPen(GlobalTheme::theme().disabledColor, 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel further in, so that the ring's pen of 1 stays inside the rectangle and the ring
    // is as large as a filled dot.
    painter.drawEllipse(rect.adjusted(0.5, 0.5, -0.5, -0.5));
  } else {
    painter.setPen(Qt::NoPen);
    painter.setBrush(choice.color);
    painter.drawEllipse(rect);
  }
  painter.restore();
}

}  // namespace veltrix
