#include "widgets/sticky_header.h"

#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace veltrix {

namespace {

// The nearest scroll area whose content holds the widget.
QScrollArea* enclosingScrollArea(QWidget* widget) {
  for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(w)) return area;
  }
  return nullptr;
}

class StickyHeader : public QObject {
 public:
  explicit StickyHeader(QWidget* header)
      : QObject(header), header_(header), card_(header->parentWidget()), natural_(header->pos()), placed_(natural_) {
    card_->installEventFilter(this);
    header_->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == header_) {
      // A move not made here is the card's layout putting the header in its place.
      if (event->type() == QEvent::Move && header_->pos() != placed_) {
        natural_ = header_->pos();
        place();
      }
      return QObject::eventFilter(watched, event);
    }
    // The card's layout has placed the header by the time the card sees these;
    // the content and the viewport changing size move the card under the view.
    switch (event->type()) {
      case QEvent::Resize:
      case QEvent::Move:
      case QEvent::Show:
      case QEvent::LayoutRequest:
      case QEvent::ParentChange:
        place();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void follow(QScrollArea* area) {
    if (area == area_) return;
    if (area_) {
      area_->verticalScrollBar()->disconnect(this);
      if (area_->widget()) area_->widget()->removeEventFilter(this);
      area_->viewport()->removeEventFilter(this);
    }
    area_ = area;
    if (!area_) return;
    connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
    if (area_->widget()) area_->widget()->installEventFilter(this);
    area_->viewport()->installEventFilter(this);
  }

  void place() {
    QScrollArea* area = enclosingScrollArea(card_);
    follow(area);
    int offset = 0;
    if (area && area->widget() && area->widget()->isAncestorOf(card_)) {
      const int top = card_->mapTo(area->viewport(), natural_).y();
      // The header goes no lower than the card's end: it leaves with the card.
      const int lowest = std::max(0, card_->height() - header_->height() - natural_.y());
      offset = std::clamp(-top, 0, lowest);
    }
    placed_ = natural_ + QPoint(0, offset);
    if (header_->pos() != placed_) header_->move(placed_);
    if (offset > 0) header_->raise();
  }

  QWidget* header_;
  QWidget* card_;
  // Where the card's layout puts the header, and where it was last put here.
  QPoint natural_;
  QPoint placed_;
  QPointer<QScrollArea> area_;
};

}  // namespace

void keepHeaderInView(QWidget* header) {
  if (header && header->parentWidget()) new StickyHeader(header);
}

}  // namespace veltrix
