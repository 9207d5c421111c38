/*
 * Keeps a stack of child pages in which the last entry of pages_ is the top one. push() and pop()
 * change the stack at once and let an animation of the page's position catch up, so currentPage()
 * and depth() already give the new state during a slide. running_ holds the latest slide, which
 * resizeEvent() must not disturb.
 */
#include "widgets/slide_right_route.h"

#include <QApplication>
#include <QPropertyAnimation>
#include <QResizeEvent>

#include "widgets/keyboard.h"

namespace veltrix {

SlideRightRoute::SlideRightRoute(QWidget* root, QWidget* parent) : QWidget(parent) {
  if (root) {
    root->setParent(this);
    root->setGeometry(rect());
    root->show();
    pages_.append(root);
  }
}

void SlideRightRoute::push(QWidget* page) {
  // Read before the append below, after which currentPage() would be the new page.
  const QPointer<QWidget> beneath = currentPage();
  page->setParent(this);
  page->setGeometry(QRect(QPoint(width(), 0), size()));
  page->show();
  page->raise();
  pages_.append(page);
  auto* slide = new QPropertyAnimation(page, "pos", page);
  slide->setDuration(kTransitionMs);
  slide->setEasingCurve(QEasingCurve::Linear);
  slide->setStartValue(QPoint(width(), 0));
  slide->setEndValue(QPoint(0, 0));
  // Once covered, the page beneath is hidden: Tab and screen readers pass it.
  connect(slide, &QPropertyAnimation::finished, this, [this, beneath, top = QPointer<QWidget>(page)] {
    // A slide that ends after its page was popped must not hide the page that shows again.
    if (beneath && top && currentPage() == top) cover(beneath, top);
  });
  running_ = slide;
  slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void SlideRightRoute::cover(QWidget* beneath, QWidget* top) {
  // Focus moves before the hide, since Qt would otherwise pick the next widget itself.
  if (QWidget* focus = QApplication::focusWidget(); focus && beneath->isAncestorOf(focus)) {
    if (QWidget* first = firstFocusable(top)) first->setFocus(kProgramFocusReason);
  }
  beneath->hide();
}

bool SlideRightRoute::pop(bool deletePage) {
  if (pages_.size() <= 1) return false;
  QPointer<QWidget> page = pages_.takeLast();
  if (!page) return false;
  // The page beneath shows again as the top one slides away.
  if (QWidget* beneath = currentPage()) beneath->show();
  auto* slide = new QPropertyAnimation(page, "pos", page);
  slide->setDuration(kTransitionMs);
  slide->setEasingCurve(QEasingCurve::Linear);
  // Starts where the page is now: popped halfway in, at x 200 of 400, it leaves from 200 without a
  // jump to 0.
  slide->setStartValue(page->pos());
  slide->setEndValue(QPoint(width(), 0));
  if (deletePage) {
    connect(slide, &QPropertyAnimation::finished, page, &QObject::deleteLater);
  } else {
    connect(slide, &QPropertyAnimation::finished, page, &QWidget::hide);
  }
  running_ = slide;
  slide->start(QAbstractAnimation::DeleteWhenStopped);
  // Sent as the slide starts, not when it ends.
  Q_EMIT popped();
  return true;
}

QWidget* SlideRightRoute::currentPage() const { return pages_.isEmpty() ? nullptr : pages_.last().data(); }

bool SlideRightRoute::isAnimating() const { return running_ && running_->state() == QAbstractAnimation::Running; }

void SlideRightRoute::resizeEvent(QResizeEvent* event) {
  for (const auto& page : pages_) {
    // A page sliding in is skipped, as setGeometry() would throw it to x 0 midway.
    if (page && !(running_ && running_->targetObject() == page)) page->setGeometry(QRect(QPoint(0, 0), event->size()));
  }
  QWidget::resizeEvent(event);
}

}  // namespace veltrix
