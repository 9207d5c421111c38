/*
 * Splits an identifier into spans with roles and paints them on one line, coloured by role. The
 * constructor fixes the spans, the colours and the font; the size hint and the painting then walk
 * the same spans with the same gap and font metrics, so the two must change together. A widget
 * narrower than its text fades the line out at the right edge.
 */
#include "widgets/common_identifier.h"

#include <QLinearGradient>
#include <QPainter>

#include "model/identifier_method.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {
constexpr int kSecondaryGap = 16;
constexpr int kFadeWidth = 24;
}  // namespace

QList<IdentifierSpan> commonIdentifierSpans(IdentifierMethod method, const QString& identifier,
                                            const std::optional<QString>& jobAddress,
                                            const std::optional<QString>& buyerName) {
  using Role = IdentifierSpan::Role;
  // Lot/block "0012" with an address gives "00" as zero pad, "12" as primary and the address as
  // secondary; the buyer is not used there. The other two methods pair the identifier with the
  // buyer and leave the address out.
  QList<IdentifierSpan> spans;
  switch (method) {
    case IdentifierMethod::manual:
    case IdentifierMethod::address:
      spans.append({identifier, Role::primary});
      if (buyerName) spans.append({*buyerName, Role::secondary});
      break;
    case IdentifierMethod::lotBlock: {
      qsizetype zeros = 0;
      while (zeros < identifier.size() && identifier[zeros] == u'0') ++zeros;
      if (zeros > 0) spans.append({identifier.left(zeros), Role::zeroPad});
      // An identifier of zeros alone still gets a primary span, with empty text.
      spans.append({identifier.mid(zeros), Role::primary});
      if (jobAddress) spans.append({*jobAddress, Role::secondary});
      break;
    }
    default:
      // Other methods yield no spans, so the widget asks for no width and paints nothing.
      break;
  }
  return spans;
}

IdentifierColors commonIdentifierColors(bool lightMode, bool active) {
  if (lightMode) {
    if (active) return {GlobalTheme::lightPrimary, GlobalTheme::lightSecondary, GlobalTheme::lightZeroPad, 600};
    // The weight is left at -1 here, which the constructor takes as leaving the font's weight
    // alone.
    return {GlobalTheme::lightPrimaryDisabled, GlobalTheme::lightSecondaryDisabled, GlobalTheme::lightZeroPadDisabled};
  }
  if (active) return {GlobalTheme::darkPrimary, GlobalTheme::darkSecondary, GlobalTheme::darkZeroPadding, 500};
  return {GlobalTheme::darkPrimaryDisabled, GlobalTheme::darkSecondaryDisabled, GlobalTheme::darkZeroPaddingDisabled};
}

CommonIdentifier::CommonIdentifier(bool active, IdentifierMethod method, const QString& identifier,
                                   const std::optional<QString>& jobAddress, const std::optional<QString>& buyerName,
                                   std::optional<int> textSize, QWidget* parent)
    : QWidget(parent), spans_(commonIdentifierSpans(method, identifier, jobAddress, buyerName)) {
  // The look shown, which the program sets from the user's choice.
  colors_ = commonIdentifierColors(GlobalTheme::lightSlotsSelected(), active);
  QFont f = font();
  if (textSize) f.setPixelSize(*textSize);
  if (colors_.weight > 0) f.setWeight(static_cast<QFont::Weight>(colors_.weight));
  f.setItalic(!active);
  // Set before anyone asks for a size, since sizeHint() and paintEvent() both measure with font().
  setFont(f);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CommonIdentifier::sizeHint() const {
  const QFontMetrics metrics(font());
  int width = 0;
  for (const auto& span : spans_) {
    if (span.role == IdentifierSpan::Role::secondary) width += kSecondaryGap;
    width += metrics.horizontalAdvance(span.text);
  }
  return {width, metrics.height()};
}

void CommonIdentifier::paintEvent(QPaintEvent*) {
  // The line is drawn on a transparent pixmap first, so that the fade thins out the text alone and
  // not the background already painted behind the widget. The pixmap is sized in device pixels,
  // and its ratio lets the drawing below keep to logical coordinates.
  QPixmap line(size() * devicePixelRatioF());
  line.setDevicePixelRatio(devicePixelRatioF());
  line.fill(Qt::transparent);
  QPainter painter(&line);
  painter.setFont(font());
  const QFontMetrics metrics(font());
  int x = 0;
  // Centres the text's ascent and descent in the height: 20 high with ascent 12 and descent 4 puts
  // the baseline at 14, so the text runs from 2 to 18.
  const int baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
  for (const auto& span : spans_) {
    if (span.role == IdentifierSpan::Role::secondary) x += kSecondaryGap;
    const QColor color = span.role == IdentifierSpan::Role::primary     ? colors_.primary
                         : span.role == IdentifierSpan::Role::secondary ? colors_.secondary
                                                                        : colors_.zeroPad;
    painter.setPen(color);
    painter.drawText(x, baseline, span.text);
    x += metrics.horizontalAdvance(span.text);
  }
  if (x > width()) {
    // One line that fades out at its end instead of wrapping.
    QLinearGradient fade(width() - kFadeWidth, 0, width(), 0);
    fade.setColorAt(0, Qt::black);
    fade.setColorAt(1, Qt::transparent);
    // Keeps what is already drawn in proportion to the gradient's alpha: whole at the start of the
    // last 24 px, gone at the right edge.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(QRect(width() - kFadeWidth, 0, kFadeWidth, height()), fade);
  }
  painter.end();
  QPainter(this).drawPixmap(0, 0, line);
}

}  // namespace veltrix
