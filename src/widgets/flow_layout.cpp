/*
 * Answers how tall its rows become at a given width and places the items in them through one
 * shared walk, arrange, so that the height it reports and the rows it draws agree.
 */
#include "widgets/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace veltrix {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), gap_(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

QLayoutItem* FlowLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

QSize FlowLayout::sizeHint() const { return minimumSize(); }

QSize FlowLayout::minimumSize() const {
  QSize size;
  for (QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  return size;
}

int FlowLayout::arrange(const QRect& rect, bool place) const {
  int x = rect.x();
  int y = rect.y();
  int lineHeight = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    const int width = rect.width() > 0 ? std::min(hint.width(), rect.width()) : hint.width();
    // QRect's right() is left + width - 1, so right() + 1 is the row's real end: in a row 100 wide
    // starting at 0, an item ending at exactly 100 still fits. A row's first item stays put, as
    // lineHeight is still 0.
    if (x + width > rect.right() + 1 && lineHeight > 0) {
      x = rect.x();
      y += lineHeight + gap_;
      lineHeight = 0;
    }
    if (place) item->setGeometry(QRect(QPoint(x, y), QSize(width, hint.height())));
    x += width + gap_;
    lineHeight = std::max(lineHeight, hint.height());
  }
  return y + lineHeight - rect.y();
}

}  // namespace veltrix
