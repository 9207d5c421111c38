/*
 * Words and draws what marks an unsent thing, and builds the bar with its two buttons. The bar
 * takes its words from notSentText, and paintNotSentMark draws its triangle through
 * paintCornerMark before the sign on top. The bar only passes clicks on through its signals: it
 * neither sends, removes nor hides anything itself, so its owner has to act on them.
 */
#include "widgets/not_sent_bar.h"

#include "widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace veltrix {

namespace {
constexpr int kWarningSize = 14;
constexpr int kNotSentMarkSize = 20;
constexpr int kNotSentMarkPixels = 10;
const QString kNotSent = QStringLiteral("Not sent");
const QColor kNotSentRed = QColor::fromRgba(0xFFEF5350);
}  // namespace

QString notSentSuffix(const QString& reason) {
  return reason.isEmpty() ? QStringLiteral(", not sent") : QStringLiteral(", not sent: ") + reason;
}

void paintCornerMark(QPainter& painter, const QRect& rect, const QColor& color, int size) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  // QRect::right() is the last pixel inside, one short of the edge, hence the + 1. A rect 100 wide
  // from (0, 0) with size 20 gives the corners (80, 0), (100, 0) and (100, 20).
  const QPointF right(rect.right() + 1, rect.top());
  painter.drawPolygon(QPolygonF{QPointF(right.x() - size, right.y()), right, QPointF(right.x(), right.y() + size)});
  painter.restore();
}

void paintNotSentMark(QPainter& painter, const QRect& rect) {
  paintCornerMark(painter, rect, kNotSentMarkColor, kNotSentMarkSize);
  painter.save();
  QFont font = painter.font();
  font.setPixelSize(kNotSentMarkPixels);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  // The largest square that fits the triangle's corner, half its size a side: 10 by 10 from (90,
  // 0) in a rect 100 wide, its lower left corner just on the slanted edge.
  const QRect corner(rect.right() + 1 - kNotSentMarkSize / 2, rect.top(), kNotSentMarkSize / 2, kNotSentMarkSize / 2);
  painter.drawText(corner, Qt::AlignCenter, QStringLiteral("!"));
  painter.restore();
}

NotSentBar::NotSentBar(const QString& what, QWidget* parent, const QString& remove)
    : QWidget(parent),
      label_(new QLabel(kNotSent, this)),
      retry_(new QPushButton(QStringLiteral("Retry"), this)),
      delete_(new QPushButton(remove, this)) {
  setObjectName(QStringLiteral("notSentBar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  // Styled as the note's line always was; a long reason wraps.
  label_->setObjectName(QStringLiteral("noteNotSent"));
  label_->setWordWrap(true);
  row->addWidget(glyphLabel(glyphs::warning, kNotSentRed, kWarningSize, 0, this));
  // The stretch gives the text the spare width, so the buttons keep their own.
  row->addWidget(label_, 1);
  retry_->setAccessibleName(QStringLiteral("Retry sending the ") + what);
  delete_->setAccessibleName(remove + QStringLiteral(" the unsent ") + what);
  row->addWidget(retry_);
  row->addWidget(delete_);
  connect(retry_, &QPushButton::clicked, this, &NotSentBar::retryRequested);
  connect(delete_, &QPushButton::clicked, this, &NotSentBar::deleteRequested);
}

QString notSentText(const QString& reason) {
  return reason.isEmpty() ? kNotSent : kNotSent + QStringLiteral(": ") + reason;
}

void NotSentBar::setReason(const QString& reason) { label_->setText(notSentText(reason)); }

QString NotSentBar::text() const { return label_->text(); }

}  // namespace veltrix
