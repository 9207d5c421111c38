#include "modules/lotgrid/cell_painter.h"

#include <QPainter>
#include <QPainterPath>

#include "helpers/helpers.h"
#include "widgets/colors.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

enum class StatusIcon { ellipsis, circle, circleCheck, hourglass, timelapse, fist, none };

constexpr int kCheckBoxSize = 18;
constexpr int kLabelPixels = 11;
constexpr int kDatePixels = 13;

void paintIcon(QPainter& p, StatusIcon icon, const QRectF& r, const QColor& color, bool outlined) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c = r.center();
  const double radius = r.width() / 2.0;
  switch (icon) {
    case StatusIcon::ellipsis:
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      for (int i = -1; i <= 1; ++i) p.drawEllipse(QPointF(c.x() + i * radius * 0.7, c.y()), radius * 0.18, radius * 0.18);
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
      if (outlined) {
        p.setPen(QPen(color, 1.8));
        p.setBrush(Qt::NoBrush);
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

bool isLotComplete(const db::JobSiteGridData& row) { return row.jobSiteCompletedAt.has_value(); }

// The label and date text colour: disabled for "..." or a completed lot.
QColor textColor(const db::JobSiteGridData& row, const StatusChoice& style, const QColor& given) {
  if (style.isBlank() || isLotComplete(row)) return GlobalTheme::theme().disabledColor;
  return given;
}

void paintAttributes(QPainter& p, const QRect& rect, const db::JobSiteGridData& row, const StatusChoice& style,
                     std::optional<Timestamp> date, StatusIcon icon, bool outlined, const QColor& color,
                     const QColor& dateColor, int iconSize, bool wide) {
  const ThemeData& theme = GlobalTheme::theme();
  const int gap = wide ? 8 : 6;
  QFont labelFont = p.font();
  labelFont.setPixelSize(kLabelPixels);
  labelFont.setBold(true);
  labelFont.setItalic(isLotComplete(row));
  QFont dateFont = p.font();
  dateFont.setPixelSize(kDatePixels);
  dateFont.setItalic(isLotComplete(row));
  const QString dateText = getLocalDateString(date.value_or(utcNow()));
  const int textWidth = std::max(QFontMetrics(labelFont).horizontalAdvance(style.label),
                                 QFontMetrics(dateFont).horizontalAdvance(dateText));
  const int total = iconSize + gap + textWidth;
  const int left = rect.left() + std::max(0, (rect.width() - total) / 2);
  const QRectF iconRect(left, rect.center().y() - iconSize / 2.0 + 0.5, iconSize, iconSize);
  paintIcon(p, icon, iconRect, isLotComplete(row) ? theme.disabledColor : color, outlined);
  const int textLeft = left + iconSize + gap;
  const int lineGap = 5;
  const int labelHeight = QFontMetrics(labelFont).ascent();
  const int dateHeight = QFontMetrics(dateFont).ascent();
  const int top = rect.center().y() - (labelHeight + lineGap + dateHeight) / 2;
  p.save();
  p.setFont(labelFont);
  p.setPen(textColor(row, style, color));
  p.drawText(QPoint(textLeft, top + labelHeight), style.label);
  p.setFont(dateFont);
  p.setPen(textColor(row, style, dateColor));
  p.drawText(QPoint(textLeft, top + labelHeight + lineGap + dateHeight), dateText);
  p.restore();
}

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

void paintCheckBox(QPainter& p, const QRect& rect, bool checked) {
  const ThemeData& theme = GlobalTheme::theme();
  const QRectF box(rect.center().x() - kCheckBoxSize / 2.0 + 0.5, rect.center().y() - kCheckBoxSize / 2.0 + 0.5,
                   kCheckBoxSize, kCheckBoxSize);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  if (checked) {
    p.setPen(Qt::NoPen);
    p.setBrush(theme.primaryColor);
    p.drawRoundedRect(box, 2, 2);
    p.setPen(QPen(theme.colorScheme.onPrimary.isValid() ? theme.colorScheme.onPrimary : QColor(Qt::white), 2));
    QPainterPath tick;
    tick.moveTo(box.left() + 4, box.center().y());
    tick.lineTo(box.left() + 7.5, box.bottom() - 4.5);
    tick.lineTo(box.right() - 3.5, box.top() + 4.5);
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
  } else {
    p.setPen(QPen(theme.bodyTextColor.isValid() ? theme.bodyTextColor : theme.iconColor, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 2, 2);
  }
  p.restore();
}

void paintStage(QPainter& p, const QRect& rect, const ColumnDefinition& column, const db::JobSiteGridData& row,
                bool wide) {
  const StatusChoice& style = column.shownStyle(row);
  const int code = column.shownCode(row);
  if (code == 0) {
    paintIcon(p, StatusIcon::ellipsis, QRectF(rect.center().x() - 9, rect.center().y() - 9, 18, 18),
              GlobalTheme::theme().disabledColor, false);
    return;
  }
  if (code == 1) {
    paintAttributes(p, rect, row, style, column.field->completedAt(row), StatusIcon::circleCheck, false,
                    GlobalTheme::completedInstallStatusColorPrimary, GlobalTheme::completedStageStatusColorPrimary, 18,
                    wide);
    return;
  }
  const QColor color = style.color.alpha() == 0 ? withOpacity(material::black(), 0.9) : withOpacity(style.color, 0.9);
  paintAttributes(p, rect, row, style, column.field->storedDate(row), StatusIcon::circle, false, color,
                  GlobalTheme::completedStageStatusColorPrimary, 18, wide);
}

void paintTrade(QPainter& p, const QRect& rect, const ColumnDefinition& column, const db::JobSiteGridData& row,
                bool wide) {
  const StatusChoice& style = column.shownStyle(row);
  const auto date = column.field->storedDate(row);
  const QString& label = style.label;
  if (style.isBlank()) {
    paintIcon(p, StatusIcon::ellipsis, QRectF(rect.center().x() - 9, rect.center().y() - 11, 18, 22),
              GlobalTheme::theme().disabledColor, false);
  } else if (label == QLatin1String("Complete")) {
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
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kPendingMarkColor);
  const QPointF right(rect.right() + 1, rect.top());
  painter.drawPolygon(QPolygonF{QPointF(right.x() - kPendingMarkSize, right.y()), right,
                                QPointF(right.x(), right.y() + kPendingMarkSize)});
  painter.restore();
}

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
  const QRect chip(area.right() - width + 1, area.center().y() - kChipHeight / 2, width, kChipHeight);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kNotSentChipColor);
  painter.drawRoundedRect(chip, 4, 4);
  painter.setPen(Qt::white);
  painter.drawText(chip, Qt::AlignCenter, text);
  painter.restore();
  return area.adjusted(0, 0, -(width + kChipGap), 0);
}

QRect lotCompleteClearRect(const QRect& cell) {
  return QRect(cell.right() - 38, cell.center().y() - 15, 30, 30);
}

void paintColumnCell(QPainter& painter, const QRect& rect, const ColumnDefinition& column,
                     const db::JobSiteGridData& row, bool wideWindow) {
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
      const QRectF x = QRectF(lotCompleteClearRect(rect)).adjusted(9, 9, -9, -9);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(GlobalTheme::theme().disabledColor, 2));
      painter.drawLine(x.topLeft(), x.bottomRight());
      painter.drawLine(x.topRight(), x.bottomLeft());
      painter.restore();
      break;
    }
    case ColumnKind::identifier:
      break;
  }
  if (column.isPending(row)) paintPendingMark(painter, rect);
}

void paintStatusDot(QPainter& painter, const QRectF& rect, const StatusChoice& choice) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (choice.isBlank()) {
    painter.setPen(QPen(GlobalTheme::theme().disabledColor, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(rect.adjusted(0.5, 0.5, -0.5, -0.5));
  } else {
    painter.setPen(Qt::NoPen);
    painter.setBrush(choice.color);
    painter.drawEllipse(rect);
  }
  painter.restore();
}

}  // namespace veltrix
