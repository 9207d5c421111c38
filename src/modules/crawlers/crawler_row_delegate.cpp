#include "modules/crawlers/crawler_row_delegate.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "controllers/glyph_codes.h"
#include "widgets/colors.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

constexpr int kSidePadding = 12;
constexpr int kLinePadding = 8;
constexpr int kLineGap = 2;
constexpr int kChipPadding = 8;
constexpr int kChipHeight = 20;
constexpr int kChipGap = 8;
constexpr int kChevronSize = 16;
constexpr int kChevronGap = 8;
constexpr int kTitlePixels = 14;
constexpr int kSubtitlePixels = 13;
constexpr int kChipPixels = 12;
// A builder's name takes one line, a community's two: longer names end in "…".
constexpr int kBuilderLines = 1;
constexpr int kCommunityLines = 2;

QFont sized(QFont font, int pixels) {
  font.setPixelSize(pixels);
  return font;
}

int titleLineHeight(const QFont& font) {
  return std::max(kChipHeight, QFontMetrics(sized(font, kTitlePixels)).height());
}

bool isRow(const QModelIndex& index) { return index.data(CrawlerRowDelegate::chipRole).isValid(); }

// A text broken into lines: how many, and how high they stand together.
struct Lines {
  int count = 0;
  int height = 0;
};

// Breaks the layout's text into lines of at most width pixels, between words
// where it can and within a word only when the word alone is wider.
Lines breakLines(QTextLayout& layout, int width, Qt::Alignment alignment) {
  QTextOption option(alignment);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  Lines lines;
  qreal height = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(std::max(1, width));
    line.setPosition(QPointF(0, height));
    height += line.height();
    ++lines.count;
  }
  layout.endLayout();
  lines.height = std::max(QFontMetrics(layout.font()).height(), static_cast<int>(std::ceil(height)));
  return lines;
}

Lines linesOf(const QString& text, const QFont& font, int width) {
  QTextLayout layout(text, font);
  return breakLines(layout, width, Qt::AlignLeft);
}

// The text on at most that many lines of the width, broken between words,
// the last line ending in "…" when the text goes on past it.
QString cutToLines(const QString& text, const QFont& font, int width, int maxLines) {
  QStringList lines;
  qsizetype rest = 0;
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  while (lines.size() < maxLines - 1 && rest < text.size()) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(std::max(1, width));
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
    rest = line.textStart() + line.textLength();
  }
  layout.endLayout();
  if (rest < text.size() || lines.isEmpty()) {
    lines << QFontMetrics(font).elidedText(text.mid(rest), Qt::ElideRight, std::max(1, width));
  }
  return lines.join(QChar::LineSeparator);
}

// Draws the text broken into lines as breakLines does, in the middle of the area's height.
void drawLines(QPainter* painter, const QRect& area, const QString& text, const QFont& font, Qt::Alignment alignment) {
  QTextLayout layout(text, font);
  const Lines lines = breakLines(layout, area.width(), alignment);
  layout.draw(painter, QPointF(area.left(), area.top() + (area.height() - lines.height) / 2.0));
}

// The width rows are laid out at: the list's, whatever rectangle the view passes.
int rowWidth(const QStyleOptionViewItem& option) {
  if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) return view->viewport()->width();
  return option.rect.width();
}

}  // namespace

CrawlerRowDelegate::Parts CrawlerRowDelegate::layOut(const QRect& row, const QModelIndex& index, const QFont& font) {
  Parts parts{.chipText = index.data(chipRole).toString(),
              .builderText = index.data(builderRole).toString(),
              .communityText = index.data(communityRole).toString(),
              .chipFont = sized(font, kChipPixels),
              .builderFont = sized(font, kTitlePixels),
              .communityFont = sized(font, kSubtitlePixels)};
  const QRect inner = row.adjusted(kSidePadding, kLinePadding, -kSidePadding, -kLinePadding);
  parts.chevron =
      QRect(inner.right() + 1 - kChevronSize, inner.center().y() - kChevronSize / 2 + 1, kChevronSize, kChevronSize);
  const QRect text(inner.left(), inner.top(), std::max(1, parts.chevron.left() - kChevronGap - inner.left()), 0);

  // The first line: the chip, its text wrapped inside it only when the row is narrower than the text.
  const QFontMetrics chipMetrics(parts.chipFont);
  const int chipWidth = std::min(text.width(), chipMetrics.horizontalAdvance(parts.chipText) + 2 * kChipPadding);
  const int chipTextHeight = linesOf(parts.chipText, parts.chipFont, chipWidth - 2 * kChipPadding).height;
  const int chipHeight = std::max(kChipHeight, chipTextHeight + kChipHeight - chipMetrics.height());
  const int firstLine = std::max(titleLineHeight(font), chipHeight);
  parts.chip = QRect(text.left(), text.top() + (firstLine - chipHeight) / 2, chipWidth, chipHeight);

  // The builder beside the chip when the whole name fits there, else on a line of its own below it.
  const int besideLeft = parts.chip.right() + 1 + kChipGap;
  const int besideWidth = text.right() + 1 - besideLeft;
  int below = text.top() + firstLine;
  if (besideWidth > 0 && linesOf(parts.builderText, parts.builderFont, besideWidth).count <= 1) {
    parts.builder = QRect(besideLeft, text.top(), besideWidth, firstLine);
  } else {
    parts.builderText = cutToLines(parts.builderText, parts.builderFont, text.width(), kBuilderLines);
    const int height = linesOf(parts.builderText, parts.builderFont, text.width()).height;
    parts.builder = QRect(text.left(), below + kLineGap, text.width(), height);
    below = parts.builder.bottom() + 1;
  }

  parts.communityText = cutToLines(parts.communityText, parts.communityFont, text.width(), kCommunityLines);
  const int communityHeight = linesOf(parts.communityText, parts.communityFont, text.width()).height;
  parts.community = QRect(text.left(), below + kLineGap, text.width(), communityHeight);
  parts.bottom = parts.community.bottom() + 1;
  return parts;
}

QSize CrawlerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const int width = rowWidth(option);
  if (!isRow(index)) {
    QStyleOptionViewItem sized = option;
    sized.rect.setWidth(width);
    return QStyledItemDelegate::sizeHint(sized, index);
  }
  const Parts parts = layOut(QRect(0, 0, width, 0), index, option.font);
  return {width, parts.bottom + kLinePadding};
}

void CrawlerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (!isRow(index)) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  const ThemeData& theme = GlobalTheme::theme();
  const QRect row = option.rect;
  const Parts parts = layOut(row, index, option.font);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (index.data(selectedRole).toBool()) {
    painter->fillRect(row, withAlpha(theme.primaryColor, 60));
  }
  // Thin dividers between rows.
  if (index.row() + 1 < index.model()->rowCount(index.parent())) {
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), theme.dividerColor);
  }

  QPainterPath chip;
  chip.addRoundedRect(QRectF(parts.chip).adjusted(0.5, 0.5, -0.5, -0.5), kChipHeight / 2.0, kChipHeight / 2.0);
  painter->setPen(QPen(theme.dividerColor, 1));
  painter->setBrush(Qt::NoBrush);
  painter->drawPath(chip);
  painter->setPen(theme.bodyTextColor);
  drawLines(painter, parts.chip.adjusted(kChipPadding, 0, -kChipPadding, 0), parts.chipText, parts.chipFont,
            Qt::AlignHCenter);
  drawLines(painter, parts.builder, parts.builderText, parts.builderFont, Qt::AlignLeft);
  painter->setPen(theme.secondaryTextColor);
  drawLines(painter, parts.community, parts.communityText, parts.communityFont, Qt::AlignLeft);

  painter->drawPixmap(parts.chevron.topLeft(), glyphPixmap(glyphs::chevronRight, theme.bodyTextColor, kChevronSize));

  // The keyboard's row: a ring inside the row.
  if (option.state & QStyle::State_HasFocus) paintFocusRing(*painter, QRectF(row).adjusted(1, 1, -1, -2));
  painter->restore();
}

}  // namespace veltrix
