/*
 * Adjusts Qt scroll areas in two independent ways: one turns off overshoot on the viewport's
 * scroller, the other sets frame, resizing and focus.
 */
#include "widgets/scroll_behavior.h"

#include <QAbstractScrollArea>
#include <QScrollArea>
#include <QScroller>
#include <QScrollerProperties>

namespace veltrix {

void CustomScrollBehavior::apply(QAbstractScrollArea* area) {
  if (!area) return;
  {
    QScroller* scroller = QScroller::scroller(area->viewport());
    // This is a copy: the changed policies reach the scroller only through setScrollerProperties()
    // below.
    QScrollerProperties properties = scroller->scrollerProperties();
    const auto off = QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff);
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, off);
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, off);
    scroller->setScrollerProperties(properties);
  }
}

void setUpContentScroll(QScrollArea* area) {
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setFocusPolicy(Qt::NoFocus);
}

}  // namespace veltrix
