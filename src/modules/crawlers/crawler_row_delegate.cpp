#include "modules/crawlers/crawler_row_delegate.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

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

QFont sized(QFont font, int pixels) {
  font.setPixelSize(pixels);
  return font;
}

int titleLineHeight(const QFont& font) {
  return std::max(kChipHeight, QFontMetrics(sized(font, kTitlePixels)).height());
}

bool isRow(const QModelIndex& index) { return index.data(CrawlerRowDelegate::chipRole).isValid(); }

}  // namespace

CrawlerRowDelegate::Parts CrawlerRowDelegate::layOut(const QRect& row, const QModelIndex& index, const QFont& font) {
  Parts parts;
  const QRect inner = row.adjusted(kSidePadding, kLinePadding, -kSidePadding, -kLinePadding);
  parts.chevron =
      QRect(inner.right() + 1 - kChevronSize, inner.center().y() - kChevronSize / 2 + 1, kChevronSize, kChevronSize);
  const int textRight = parts.chevron.left() - kChevronGap;
  const int titleHeight = titleLineHeight(font);

  const QFontMetrics chipMetrics(sized(font, kChipPixels));
  const int chipRoom = std::max(0, textRight - inner.left());
  const int chipWidth =
      std::min(chipRoom, chipMetrics.horizontalAdvance(index.data(chipRole).toString()) + 2 * kChipPadding);
  parts.chip = QRect(inner.left(), inner.top() + (titleHeight - kChipHeight) / 2, chipWidth, kChipHeight);
  parts.chipText = chipMetrics.elidedText(index.data(chipRole).toString(), Qt::ElideRight,
                                          std::max(0, chipWidth - 2 * kChipPadding));

  const int builderLeft = parts.chip.right() + 1 + kChipGap;
  parts.builder = QRect(builderLeft, inner.top(), std::max(0, textRight - builderLeft), titleHeight);
  parts.builderText = QFontMetrics(sized(font, kTitlePixels))
                          .elidedText(index.data(builderRole).toString(), Qt::ElideRight, parts.builder.width());

  const QFontMetrics subtitle(sized(font, kSubtitlePixels));
  parts.community = QRect(inner.left(), inner.top() + titleHeight + kLineGap, std::max(0, textRight - inner.left()),
                          subtitle.height());
  parts.communityText =
      subtitle.elidedText(index.data(communityRole).toString(), Qt::ElideRight, parts.community.width());
  return parts;
}

QSize CrawlerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (!isRow(index)) return QStyledItemDelegate::sizeHint(option, index);
  const int height = 2 * kLinePadding + titleLineHeight(option.font) + kLineGap +
                     QFontMetrics(sized(option.font, kSubtitlePixels)).height();
  return {option.rect.width(), height};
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
  painter->setFont(sized(option.font, kChipPixels));
  painter->drawText(parts.chip, Qt::AlignCenter, parts.chipText);

  painter->setFont(sized(option.font, kTitlePixels));
  painter->drawText(parts.builder, Qt::AlignVCenter | Qt::AlignLeft, parts.builderText);
  painter->setPen(theme.secondaryTextColor);
  painter->setFont(sized(option.font, kSubtitlePixels));
  painter->drawText(parts.community, Qt::AlignVCenter | Qt::AlignLeft, parts.communityText);

  painter->drawPixmap(parts.chevron.topLeft(), glyphPixmap(glyphs::chevronRight, theme.bodyTextColor, kChevronSize));

  // The keyboard's row: a ring inside the row.
  if (option.state & QStyle::State_HasFocus) {
    painter->setPen(QPen(theme.focusRingColor, 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(row).adjusted(1, 1, -1, -2));
  }
  painter->restore();
}

}  // namespace veltrix
